; Starts romsoff.asm from &9000 (CALLed from BASIC): copies it to address 0, sets the inks 0
; to 15 and the border to hardware colours of its own, selects the border, mode 0 with both
; ROMs off, the screen at &8000, IM 1, a stack at &3FF0 and alternate registers of known
; values, and jumps to its main loop.  The Orvane snapshot tool runs it and saves snapshots
; of it while it runs and after it stopped.
ticks   equ &3f00
drawn   equ &3f02
main    equ &0100

        org &9000
        di
        ld hl,program
        ld de,0
        ld bc,program_end - program
        ldir
        ld hl,0
        ld (ticks),hl
        ld (drawn),hl
        ld sp,&3ff0
        im 1
        ld hl,inks
        ld bc,&7f00
pens:
        out (c),c       ; select pen C (16: the border)
        ld a,(hl)
        out (c),a       ; its colour
        inc hl
        inc c
        ld a,c
        cp 17
        jr nz,pens
        ld a,&10
        out (c),a       ; the border stays selected
        ld bc,&7f8c     ; mode 0, lower and upper ROM off
        out (c),c
        ld bc,&bc0c     ; the screen at &8000
        out (c),c
        ld bc,&bd20
        out (c),c
        ld bc,&bc0d
        out (c),c
        ld bc,&bd00
        out (c),c
        exx
        ld bc,&0bc1
        ld de,&0de1
        ld hl,&0f11
        exx
        ex af,af'
        ld a,&a5
        ex af,af'
        jp main

; Hardware colours (with bit 6 set, the gate array's colour command) of pens 0 to 15 and
; the border: none is the firmware's default.
inks:
        db &43,&48,&4d,&52,&57,&5c,&41,&46,&4b,&50,&55,&5a,&5f,&44,&49,&4e,&54

program:
        incbin "romsoff.bin"
program_end:
