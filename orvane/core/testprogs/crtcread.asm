; CRTC reads: the standard set-up, then for registers 0-31 the register read port (&BFxx)
; into results + &10 + r and the status port (&BExx) into results + &30 + r.
        org 0
        di
        ld sp,&bff0
        ld hl,standard_crtc
        call crtc_table
        ld e,0
reads:  ld bc,&bc00
        out (c),e
        ld b,&bf
        in a,(c)
        ld hl,results+&10
        ld d,0
        add hl,de
        ld (hl),a
        ld b,&be
        in a,(c)
        ld hl,results+&30
        add hl,de
        ld (hl),a
        inc e
        ld a,e
        cp 32
        jr nz,reads
        ld a,1
        ld (results),a
stop:   jr stop

include "common.inc"
