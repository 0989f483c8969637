; A program in the lower ROM that drives the floppy controller through its ports as a disc
; program does: motor on, the pending ready changes sensed, track 0 of drive A formatted with
; nine sectors of 512 bytes (IDs &41 to &49), sector &43 written with a pattern and read back.
; The result bytes of each command go to &8000 (format), &8010 (write) and &8020 (read), the
; sector read to &8400; &55 at &8030 says the program has ended.
status  equ &7E                 ; the main status register at &FB7E, data at &FB7F

        org 0
        di
        ld sp,&C000
        ld hl,&8100             ; the pattern: low byte XOR high byte of the address
fill:   ld a,l
        xor h
        ld (hl),a
        inc hl
        ld a,h
        cp &83
        jr nz,fill
        ld bc,&FA7E
        ld a,1
        out (c),a               ; motor on
        ld d,4
sense:  ld a,&08                ; sense interrupt status
        call send
        ld hl,&A000
        call results
        dec d
        jr nz,sense
        ld hl,format_cmd
        ld e,6
        call send_n
        ld hl,ids
        call exec_out
        ld hl,&8000
        call results
        ld hl,write_cmd
        ld e,9
        call send_n
        ld hl,&8100
        call exec_out
        ld hl,&8010
        call results
        ld hl,read_cmd
        ld e,9
        call send_n
        ld hl,&8400
        call exec_in
        ld hl,&8020
        call results
        ld a,&55
        ld (&8030),a
stop:   jr stop

; Sends A when the controller asks for a byte.
send:   push bc
        push af
        ld bc,&FB00 + status
send_w: in a,(c)
        jp p,send_w             ; not ready
        and &40
        jr nz,send_w            ; the controller has a byte for us
        pop af
        inc c
        out (c),a
        pop bc
        ret

; Sends E bytes from HL.
send_n: ld a,(hl)
        inc hl
        call send
        dec e
        jr nz,send_n
        ret

; The execution phase: bytes from HL to the controller until the result phase.
exec_out:
        ld bc,&FB00 + status
exout_w: in a,(c)
        jp p,exout_w
        and &20
        ret z
        inc c
        ld a,(hl)
        out (c),a
        inc hl
        dec c
        jr exout_w

; The execution phase: bytes from the controller to HL until the result phase.
exec_in:
        ld bc,&FB00 + status
exin_w: in a,(c)
        jp p,exin_w
        and &20
        ret z
        inc c
        in a,(c)
        ld (hl),a
        inc hl
        dec c
        jr exin_w

; The result phase into HL, until the controller takes commands again.
results:
        ld bc,&FB00 + status
res_w:  in a,(c)
        jp p,res_w
        and &40
        ret z
        inc c
        in a,(c)
        ld (hl),a
        inc hl
        dec c
        jr res_w

format_cmd:
        db &4D, &00, 2, 9, &52, &E5     ; MFM format, drive 0 head 0, N 2, 9 sectors, gap, filler
ids:    db 0,0,&41,2, 0,0,&42,2, 0,0,&43,2, 0,0,&44,2, 0,0,&45,2
        db 0,0,&46,2, 0,0,&47,2, 0,0,&48,2, 0,0,&49,2
write_cmd:
        db &45, &00, 0, 0, &43, 2, &43, &2A, &FF
read_cmd:
        db &46, &00, 0, 0, &43, 2, &43, &2A, &FF
