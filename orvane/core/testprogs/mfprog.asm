; The program the Multiface interrupts (run from RAM at &1000 with the lower ROM off): border
; ink, CRTC register 12, upper ROM 5, the PPI control word, RAM configuration &C0 and finally
; mode/ROM &8D (lower ROM still off), then waits in IM 1 with interrupts on (the test puts
; EI and RET at &38).
        org &1000
        di
        ld sp,&c000
        ld bc,&7f10
        out (c),c
        ld c,&54
        out (c),c
        ld bc,&bc0c
        out (c),c
        ld bc,&bd30
        out (c),c
        ld bc,&df05
        out (c),c
        ld bc,&f782
        out (c),c
        ld bc,&7fc0
        out (c),c
        ld bc,&7f8d
        out (c),c
        ld a,1
        ld (&9500),a
        im 1
        ei
wait:   jr wait
