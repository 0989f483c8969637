; A request waiting while interrupts are disabled: interrupts stay disabled for the number of
; delays of about 1 ms given at &0080, then one instruction after EI the byte at &8000 tells
; whether the handler ran (1) and is copied to &8001.  The handler leaves interrupts disabled.
results equ &8000
params  equ &0080

        org 0
        di
        ld sp,&c000
        im 1
        jp main

        org &38
        push af
        ld a,1
        ld (results),a
        pop af
        ret

        org &100
main:
        ld a,(params)
        ld c,a
outer:
        ld b,0
inner:
        djnz inner
        dec c
        jr nz,outer
        ei
        nop
        ld a,(results)
        ld (results+1),a
        di
        halt
