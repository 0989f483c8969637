; A Multiface ROM of 8 KB for the tests: the stop button's NMI runs the routine at &66, which
; copies the Multiface RAM from &3700 to &3FFF (the shadow locations of the interrupted
; program's register writes) into main RAM at &9700-&9FFF, sets &9600 to 1 and waits.
        org 0
        di
        jr $

        org &66
        ld hl,&3700
        ld de,&9700
        ld bc,&0900
        ldir
        ld a,1
        ld (&9600),a
wait:   jr wait

        org &1fff
        db &ff
