; A screen pattern: inks of pens 0-15 and the border from params + &10 (17 hardware colours),
; screen memory &C000-&FFFF filled with the four bytes at params + 1 repeated, then the mode
; of params + 0 with both ROMs off.
        org 0
        di
        ld sp,&bff0
        ld hl,params+&10
        ld e,0
inks:   ld b,&7f
        out (c),e
        ld a,(hl)
        or &40
        out (c),a
        inc hl
        inc e
        ld a,e
        cp 17
        jr nz,inks
        ld hl,standard_crtc
        call crtc_table
        ld hl,&c000
fill:   ld a,l
        and 3
        ld e,a
        ld d,0
        push hl
        ld hl,params+1
        add hl,de
        ld a,(hl)
        pop hl
        ld (hl),a
        inc hl
        ld a,h
        or l
        jr nz,fill
        ld a,(params)
        and 3
        or &8c
        ld bc,&7f00
        out (c),a
        ld a,1
        ld (results),a
stop:   jr stop

include "common.inc"
