; Digiblaster ramp: parameter byte 0 chooses a tone on channel A of the sound chip (1) or
; silence (0); then the printer port gets the bytes &80, &84, &88 ... &FC (Digiblaster levels
; 0, 4, 8 ... 124), one every 200 microseconds or so, and the program halts with interrupts off.
; The test records the time of each write with a hook on the OUT at &210.
        org 0
        jp start

        org &100
start:  di
        ld sp,&bff0
        ld bc,&f782             ; PPI: port A output
        out (c),c
        ld a,(params)
        or a
        jp z,ramp
        ld hl,tone
        ld a,4
tone_loop:
        ld d,(hl)
        inc hl
        ld e,(hl)
        inc hl
        push af
        call psg_write
        pop af
        dec a
        jr nz,tone_loop
        jp ramp

; Writes E to sound-chip register D through the PPI.
psg_write:
        ld b,&f4
        out (c),d
        ld b,&f6
        ld a,&c0
        out (c),a
        xor a
        out (c),a
        ld b,&f4
        out (c),e
        ld b,&f6
        ld a,&80
        out (c),a
        xor a
        out (c),a
        ret

tone:   db 0,284 and 255, 1,284/256, 7,&3e, 8,15

        org &200
ramp:   ld a,&80
        ld b,&ef
        jr step
        ds &210-$
step:   out (c),a
        ld d,48
delay:  dec d
        jr nz,delay
        add a,4
        jr nc,step
        halt

include "common.inc"
