; Moves the picture every frame through the CRTC start address, under the firmware (called
; from BASIC with CALL &9000): fills the screen at &C000 with slanting bands of the four
; mode 1 pens (two characters wide, a pixel line further on each line), then at each VSYNC
; writes R12 and R13 with the next start address, one row and one character further on.
        org &9000
        di
        ld hl,&c000
fill:   ld a,l          ; pen (L / 4 + H / 8) & 3: bands by character, shifted by raster
        rrca
        rrca
        ld b,a
        ld a,h
        rrca
        rrca
        rrca
        add a,b
        and 3
        ld de,pens
        add a,e
        ld e,a
        ld a,(de)
        ld (hl),a
        inc hl
        ld a,h
        or l
        jr nz,fill
        ld hl,&3000
frame:  ld b,&f5
vs_on:  in a,(c)        ; PPI port B bit 0: VSYNC
        rra
        jr nc,vs_on
        ld de,41
        add hl,de
        ld a,h
        and &03
        or &30
        ld h,a
        ld bc,&bc0c
        out (c),c
        ld b,&bd
        out (c),h
        ld bc,&bc0d
        out (c),c
        ld b,&bd
        out (c),l
        ld b,&f5
vs_off: in a,(c)
        rra
        jr c,vs_off
        jr frame

pens:   db &00,&f0,&0f,&ff  ; four pixels of pen 0, 1, 2, 3
