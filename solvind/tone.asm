; A tone on the sound chip's channel A, set through the PPI as the firmware does: period 64
; (1 MHz / (16 x 64) = 976.5625 Hz), the mixer with tone A only, volume 15; then the program
; idles with interrupts off.  Loaded at &4000 by a snapshot with both ROMs paged out.
        org &4000
        di
        ld sp,&C000
        ld de,&0040             ; register 0: fine period
        call psg
        ld de,&0100             ; register 1: coarse period
        call psg
        ld de,&073E             ; register 7: tone A on, everything else off
        call psg
        ld de,&080F             ; register 8: channel A at volume 15
        call psg
idle:   jr idle

; Writes E to sound register D: the register number through port A with "select", then the
; value with "write", each followed by "inactive".
psg:    ld b,&F4
        out (c),d
        ld b,&F6
        ld a,&C0
        out (c),a
        xor a
        out (c),a
        ld b,&F4
        out (c),e
        ld b,&F6
        ld a,&80
        out (c),a
        xor a
        out (c),a
        ret
