; Interrupt and port B timing of the frame.  Counts the interrupts taken at &8000; samples
; port B at once (&8001) and again after some 7000 microseconds (&8002), with interrupts
; disabled meanwhile; then enables them and idles.  While the byte at &0080 is not 0 the idle
; loop writes the mode and ROM register with bit 4 set (the interrupt counter reset).
results equ &8000
params  equ &0080

        org 0
        di
        ld sp,&c000
        im 1
        jp main

        org &38
        push af
        ld a,(results)
        inc a
        ld (results),a
        pop af
        ei
        ret

        org &100
main:
        ld b,&f5
        in a,(c)
        ld (results+1),a
        ld hl,1000
delay:
        dec hl
        ld a,h
        or l
        jr nz,delay
        ld b,&f5
        in a,(c)
        ld (results+2),a
        ei
idle:
        ld a,(params)
        or a
        jr z,idle
        ld bc,&7f9c
        out (c),c
        jr idle
