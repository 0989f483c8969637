; The CPC+ test cartridge's page 0 (the lower ROM from reset): sets up the standard CRTC,
; unlocks the ASIC with the 17-byte sequence on the CRTC select port, writes the mode/ROM value
; at &9F02 (0: &89, mode 1 with the upper ROM off), maps the ASIC register page through RMR2,
; then copies a table of ASIC writes
; (address word, value byte; address 0 ends it) from &8800 and starts interrupts by the mode
; at &9F00 (0 none, 1 IM 1, 2 IM 2 with I from &9F01).  Every interrupt runs the handler at
; &0100, which counts into &9FF0.  &9FFE becomes 1 once the set-up is done.
table   equ &8800
imode   equ &9f00
ivalue  equ &9f01
count   equ &9ff0
modrom  equ &9f02
ready   equ &9ffe

        org 0
        di
        ld sp,&c000
        jp start

        org &38
        jp handler

        org &100
handler:
        push af
        push hl
        ld hl,(count)
        inc hl
        ld (count),hl
        pop hl
        pop af
        ei
        reti

start:  ld hl,standard_crtc
        call crtc_table
        ld bc,&bc00
        ld hl,unlock
        ld e,17
ulock:  ld a,(hl)
        out (c),a
        inc hl
        dec e
        jr nz,ulock
        ld a,(modrom)
        or a
        jr nz,mset
        ld a,&89
mset:   ld b,&7f
        out (c),a
        ld bc,&7fb8
        out (c),c
        ld hl,table
tloop:  ld e,(hl)
        inc hl
        ld d,(hl)
        inc hl
        ld a,d
        or e
        jr z,tdone
        ld a,(hl)
        inc hl
        ld (de),a
        jr tloop
tdone:  ld a,(ivalue)
        ld i,a
        ld a,1
        ld (ready),a
        ld a,(imode)
        or a
        jr z,idle
        cp 2
        jr z,mode2
        im 1
        ei
        jr idle
mode2:  im 2
        ei
idle:   jr idle

unlock: db &ff,&00,&ff,&77,&b3,&51,&a8,&d4,&62,&39,&9c,&46,&2b,&15,&8a,&cd,&ee

include "common.inc"
