; A program that runs in the lowest 16 KB of RAM with both ROMs off, in mode 0 with the inks
; its starter (romsoff_start.asm) set, under its own interrupt handler at &38 (IM 1).  Each
; interrupt counts at TICKS and gives the selected pen (the border, selected by the starter)
; the next colour; the main loop draws one 8-byte block of the screen at &8000 for each
; interrupt counted (so what it draws does not hang on when the interrupts came), reads
; keyboard line 9 into KEYS through the PPI and the sound chip, and once LAST blocks are drawn
; disables interrupts and stops in a loop of its own with registers of known values.
ticks   equ &3f00       ; interrupts counted (16 bits)
drawn   equ &3f02       ; blocks drawn (16 bits)
keys    equ &3f04       ; keyboard line 9 as last read
screen  equ &8000
last    equ 1900        ; blocks of 8 bytes: &8000 to &BB5F

        org 0
        di
        jp main

        org &38
        push af
        push bc
        push hl
        ld hl,(ticks)
        inc hl
        ld (ticks),hl
        ld a,l
        and &1f
        or &40
        ld b,&7f
        out (c),a       ; the selected pen takes colour (ticks and 31)
        pop hl
        pop bc
        pop af
        ei
        ret

        org &100
main:
        ei
wait:
        halt
catch:
        ld hl,(drawn)
        ld de,last
        or a
        sbc hl,de
        jr nc,done
        ld hl,(drawn)
        ld de,(ticks)
        or a
        sbc hl,de
        jr z,wait       ; every interrupt counted has its block
        call block
        ld hl,(drawn)
        inc hl
        ld (drawn),hl
        call readkeys
        jr catch

; Block DRAWN: 8 bytes at screen + 8 x DRAWN, each its low byte exclusive-or'ed with the
; byte's index times 33, so every mode 0 pen shows.
block:
        ld hl,(drawn)
        ld a,l
        add hl,hl
        add hl,hl
        add hl,hl
        ld de,screen
        add hl,de
        ld b,8
        ld c,a
fill:
        ld a,b
        add a,a
        add a,a
        add a,a
        add a,a
        add a,a
        add a,b
        xor c
        ld (hl),a
        inc hl
        djnz fill
        ret

; Keyboard line 9 through sound register 14, the PPI's port A set to input meanwhile.
readkeys:
        ld bc,&f40e
        out (c),c
        ld bc,&f6c0
        out (c),c
        ld bc,&f600
        out (c),c
        ld bc,&f792
        out (c),c
        ld bc,&f649
        out (c),c
        ld b,&f4
        in a,(c)
        ld bc,&f782
        out (c),c
        ld bc,&f600
        out (c),c
        ld (keys),a
        ret

done:
        di
        ld bc,&1234
        ld de,(ticks)
        ld hl,(drawn)
        ld ix,&5678
        ld iy,&9abc
        ld a,(keys)
        cp &ff
stop:
        jr stop
