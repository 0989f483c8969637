; Formats 40 tracks of drive A with sectors C1-C9 of 512 bytes through the floppy controller's
; ports, obeying RQM and DIO, with interrupts off (a data byte is due every 32 microseconds).
; Started by the test with CALL &8000; returns to BASIC.
        org &8000
        di
        ld bc,&fa7e
        ld a,1
        out (c),a              ; motor on
        ld a,7                 ; recalibrate drive 0
        call send
        xor a
        call send
        call wait_seek
        ld d,0                 ; track
track:  ld a,&0f               ; seek drive 0 to track d
        call send
        xor a
        call send
        ld a,d
        call send
        call wait_seek
        ld a,&4d               ; format: drive 0, N 2, 9 sectors, gap &52, filler &E5
        call send
        xor a
        call send
        ld a,2
        call send
        ld a,9
        call send
        ld a,&52
        call send
        ld a,&e5
        call send
        ld e,&c1
sector: ld a,d                 ; C H R N of each sector
        call send
        xor a
        call send
        ld a,e
        call send
        ld a,2
        call send
        inc e
        ld a,e
        cp &ca
        jr nz,sector
        call result
        inc d
        ld a,d
        cp 40
        jr nz,track
        ei
        ret

; Writes A once the controller wants a byte from the CPU (RQM set, DIO clear).
send:   push af
        ld bc,&fb7e
send1:  in a,(c)
        and &c0
        cp &80
        jr nz,send1
        pop af
        inc c
        out (c),a
        ret

; Reads result bytes until the controller waits for a command again.
result: ld bc,&fb7e
res1:   in a,(c)
        bit 7,a
        jr z,res1
        and &40
        ret z
        inc c
        in a,(c)
        dec c
        jr res1

; Sense Interrupt Status until the seek has ended.
wait_seek:
        ld a,8
        call send
        ld bc,&fb7e
ws1:    in a,(c)
        and &c0
        cp &c0
        jr nz,ws1
        inc c
        in a,(c)
        dec c
        cp &80
        jr z,wait_seek
        call result
        ret
