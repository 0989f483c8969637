; Raster interrupts: an interrupt routine counts every interrupt.  Parameter byte 0 chooses
; the main loop: 0 waits in HALT; 1 keeps interrupts off for 92 lines after each interrupt,
; so the next one is taken late, with the line counter at 40 (acknowledged down to 8).
        org 0
        jp start

        org &38
        push hl
        ld hl,(results)
        inc hl
        ld (results),hl
        pop hl
        ei
        ret

        org &100
start:  di
        ld sp,&bff0
        im 1
        ld hl,0
        ld (results),hl
        ld hl,standard_crtc
        call crtc_table
        ld bc,&7f8c
        out (c),c
        ei
        ld a,(params)
        or a
        jr nz,late
wait:   halt
        jr wait

late:   halt
        di
        ld de,841               ; 841 turns of 7 microseconds: 92 lines of 64
delay:  dec de
        ld a,d
        or e
        jr nz,delay
        ei
        jr late

include "common.inc"
