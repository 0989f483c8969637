; Formats a disc in drive A as the data format (40 cylinders of 9 sectors of 512 bytes, IDs
; &C1 to &C9) through the uPD765's ports, once the drive holds an image: SENSE DRIVE STATUS
; is asked until ST3 shows the drive ready.  Each cylinder: SEEK, SENSE INTERRUPT STATUS,
; FORMAT TRACK with its 9 IDs.  The printer gets "FORMAT OK" when every ST0 was a normal
; end, else "FORMAT FAILED AT " and the cylinder as two hex digits.
fdc_status equ &fb7e
motor   equ &fa7e

        org 0
        di
        ld sp,&c000
        ld bc,motor
        ld a,1
        out (c),a
ready:  ld a,&04                ; SENSE DRIVE STATUS, drive A
        call command
        xor a
        call command
        call result
        ld a,(results)
        and &20
        jr z,ready
        ld d,0                  ; the cylinder
track:  ld a,&0f                ; SEEK drive A to cylinder d
        call command
        xor a
        call command
        ld a,d
        call command
        ld a,&08                ; SENSE INTERRUPT STATUS
        call command
        call result
        ld a,&4d                ; FORMAT TRACK (MFM), drive A head 0
        call command
        xor a
        call command
        ld a,2                  ; N: 512 bytes
        call command
        ld a,9                  ; SC
        call command
        ld a,&52                ; GPL
        call command
        ld a,&e5                ; filler
        call command
        ld e,&c1
ids:    ld a,d                  ; C H R N of each sector
        call command
        xor a
        call command
        ld a,e
        call command
        ld a,2
        call command
        inc e
        ld a,e
        cp &ca
        jr nz,ids
        call result
        ld a,(results)
        and &c0
        jr nz,failed
        inc d
        ld a,d
        cp 40
        jr nz,track
        ld hl,done
        call print
stop:   halt
        jr stop
failed: ld hl,fail
        call print
        ld a,d
        rrca
        rrca
        rrca
        rrca
        call digit
        ld a,d
        call digit
        ld hl,eol
        call print
        jr stop

; A byte to the controller once it asks for one (RQM set, DIO clear).
command:
        push bc
        push af
        ld bc,fdc_status
wait_in:
        in a,(c)
        and &c0
        cp &80
        jr nz,wait_in
        pop af
        inc c
        out (c),a
        pop bc
        ret

; The result bytes into results, until the controller takes commands again.
result: push bc
        push hl
        ld hl,results
        ld bc,fdc_status
next:   in a,(c)
        bit 7,a
        jr z,next
        bit 6,a
        jr z,over
        inc c
        in a,(c)
        dec c
        ld (hl),a
        inc hl
        jr next
over:   pop hl
        pop bc
        ret

; The text at HL (ended by 0) to the printer port.
print:  ld a,(hl)
        or a
        ret z
        or &80                  ; bit 7 strobes the byte in
        ld b,&ef
        out (c),a
        inc hl
        jr print

digit:  and &0f
        add a,"0"
        cp "9"+1
        jr c,put
        add a,7
put:    or &80
        ld b,&ef
        out (c),a
        ret

done:   db "FORMAT OK",13,10,0
fail:   db "FORMAT FAILED AT ",0
eol:    db 13,10,0
results: ds 8
