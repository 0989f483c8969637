; Where the frame's first interrupt falls against the vertical sync.  Each frame: wait for the
; sync to end, then for it to start (port B bit 0), HALT until the next interrupt and read port
; B again.  &8000 counts the frames measured, &8001 those in which the sync was still on.
results equ &8000

        org 0
        di
        ld sp,&c000
        im 1
        jp main

        org &38
        ei
        ret

        org &100
main:
        ei
        ld b,&f5
frame:
        in a,(c)
        rra
        jr c,frame
sync:
        in a,(c)
        rra
        jr nc,sync
        halt
        in a,(c)
        and 1
        ld hl,results+1
        add a,(hl)
        ld (hl),a
        dec hl
        inc (hl)
        jr frame
