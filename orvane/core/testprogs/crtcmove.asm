; Moves the picture: the standard CRTC set-up, then the (register, value) pairs at params up
; to a register number of &FF; mode 2 with pen 0 and 1 and the border from params + &40.
        org 0
        di
        ld sp,&bff0
        ld hl,standard_crtc
        call crtc_table
        ld hl,params
pairs:  ld a,(hl)
        cp &ff
        jr z,inks
        inc hl
        ld bc,&bc00
        out (c),a
        ld a,(hl)
        inc hl
        ld b,&bd
        out (c),a
        jr pairs
inks:   ld hl,params+&40
        ld bc,&7f00
        ld e,0
        call ink
        ld e,1
        call ink
        ld e,&10
        call ink
        ld a,&8e
        out (c),a
        ld a,1
        ld (results),a
stop:   jr stop

ink:    out (c),e
        ld a,(hl)
        or &40
        out (c),a
        inc hl
        ret

include "common.inc"
