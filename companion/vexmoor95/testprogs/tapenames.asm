; The cassette traps' output routines with names a CPC program could use to leave the tape
; folder or reach a device.  For each name of the table: OUT OPEN, OUT CHAR "X", OUT CLOSE; the flags of OUT
; OPEN go to &8000 + n and those of OUT CHAR to &8040 + n.  &8080 holds the count when done.
; The jumpblock's RST 08h entries are put in place first, as the firmware has them.
results equ &8000

        org 0
        di
        ld sp,&c000
        ld a,&cf
        ld (&bc8c),a            ; OUT OPEN
        ld (&bc8f),a            ; OUT CLOSE
        ld (&bc95),a            ; OUT CHAR
        ld ix,names
        ld iy,results
        ld e,0
next:   ld b,(ix+0)
        ld a,b
        or a
        jr z,done
        inc ix
        push ix
        pop hl
        push de
        push bc
        call &bc8c
        push af
        pop de
        ld (iy+0),e
        ld a,"X"
        call &bc95
        push af
        pop de
        ld (iy+&40),e
        call &bc8f
        pop bc
        pop de
skip:   inc ix
        djnz skip
        inc iy
        inc e
        jr next
done:   ld a,e
        ld (&8080),a
        halt
        jr done

; Length and characters of each name.
names:  db 7,"..\\EVIL"
        db 7,"../EVIL"
        db 6,"C:EVIL"
        db 5,"\\EVIL"
        db 14,"SUB\\..\\..\\EVIL"
        db 2,"E*"
        db 2,"E?"
        db 3,"\"E\""
        db 3,"<E>"
        db 3,"E|F"
        db 2,"E",1
        db 2,".."
        db 3," . "
        db 3,"CON"
        db 7,"prn.BAS"
        db 5,"N U L"
        db 4,"COM1"
        db 8,"LPT9.TXT"
        db 3,"AUX"
        db 6,"CONIN$"
        db 4,"GOOD"
        db 8,"MY GAME."
        db 0
