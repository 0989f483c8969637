; The port decoders' edge cases, results at &8000: RAM configurations &C4 and &CC, the border
; through pen 16, upper ROM 7 (the first byte it shows), CRTC register 12 read back after
; writing &FF, and two printer bytes, the first without bit 7.
results equ &8000

        org 0
        di
        ld sp,&c000
        ld bc,&7fc4             ; configuration 4: bank 4 at &4000
        out (c),c
        ld a,&44
        ld (&4000),a
        ld bc,&7fcc             ; 12 is above 7: configuration 0
        out (c),c
        ld a,(&4000)
        ld (results),a
        ld bc,&7fc4
        out (c),c
        ld a,(&4000)
        ld (results+1),a
        ld bc,&7fc0
        out (c),c
        ld bc,&7f10             ; pen 16: the border
        out (c),c
        ld a,&40
        out (c),a
        ld a,&4f
        out (c),a
        ld bc,&df07             ; upper ROM 7
        out (c),c
        ld bc,&7f84             ; mode 0, lower ROM off, upper ROM on
        out (c),c
        ld a,(&c000)
        ld (results+2),a
        ld bc,&7f8c
        out (c),c
        ld bc,&bc0c             ; CRTC register 12
        out (c),c
        ld bc,&bdff
        out (c),c
        ld b,&bf
        in a,(c)
        ld (results+3),a
        ld bc,&ef41             ; printer: 'A' without bit 7, then 'B' with it
        out (c),c
        ld bc,&efc2
        out (c),c
        halt
