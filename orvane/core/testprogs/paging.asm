; RAM configurations: writes the configuration's own number into &4000 under every
; configuration from &C4 to &FF whose block 1 is switched (low bits 4-7), then reads each back
; into results + configuration; results + &C0 holds what base RAM shows at &4000 afterwards.
; results + 0 becomes 1 when done.
        org 0
        di
        ld sp,&bff0
        ld bc,&7fc0
        out (c),c
        ld a,&55
        ld (&4000),a
        ld e,&c4
wloop:  ld a,e
        and 4
        jr z,wnext
        ld b,&7f
        out (c),e
        ld a,e
        ld (&4000),a
wnext:  inc e
        jr nz,wloop
        ld bc,&7fc0
        out (c),c
        ld a,(&4000)
        ld (results+&c0),a
        ld e,&c4
rloop:  ld a,e
        and 4
        jr z,rnext
        ld b,&7f
        out (c),e
        ld a,(&4000)
        ld l,e
        ld h,results/256
        ld (hl),a
rnext:  inc e
        jr nz,rloop
        ld bc,&7fc0
        out (c),c
        ld a,1
        ld (results),a
stop:   jr stop

include "common.inc"
