; A turbo tape loader in the manner of the cassette firmware's and of the loaders that games
; bring: interrupts off, the cassette motor on, the level read from PPI port B bit 7 with
; IN A,(n) after LD A,&F5 (A is the high byte of the port address), loop passes counted
; between edges, the border colour taken from R at every edge.  It loads two blocks: 1024
; bytes to the screen at &C000 and 512 bytes to &4000.  On tape each block is a leader, two
; short sync pulses, then its sync byte, its bytes and their checksum (the XOR of the sync
; byte and the bytes), a bit being two pulses, short for 0 and long for 1.
; The byte at result (&A002) becomes 1 when both blocks loaded, 2 when one failed; the border
; and the paper then turn bright green or bright red and the loader stays in a loop with
; interrupts off.  turbo_tape.py writes its tape; the emulators' tests load it with RUN".

        org &A000

PILOT_MIN equ 20        ; passes: fewer are a sync pulse (a leader pulse gives about 27)
BIT_SPLIT equ 40        ; passes over two edges: fewer are a 0 bit (about 25), more a 1 (55)

start:  jr go
result: db 0

go:     di
        ld bc,&7F10             ; the gate array: the border's pen
        out (c),c
        exx                     ; BC' keeps the gate array's port for the colours
        ld bc,&F610             ; PPI port C: the cassette motor on
        out (c),c
        ld ix,&C000
        ld de,1024
        ld a,&A5
        call load
        jr nc,failed
        ld ix,&4000
        ld de,512
        ld a,&5A
        call load
        ld hl,&0152             ; result 1, bright green
        jr c,finish
failed: ld hl,&024C             ; result 2, bright red
finish: ld bc,&F600             ; the motor off
        out (c),c
        ld a,h
        ld (result),a
        ld bc,&7F10             ; the border and pen 0 (the paper) in the result's colour
        out (c),c
        out (c),l
        ld c,0
        out (c),c
        out (c),l
stop:   jr stop

; The block of DE bytes to IX whose sync byte is A; carry set when it loaded with the right
; sync byte and checksum.
load:   ex af,af'
        ld a,&F5
        in a,(&00)
        and &80
        ld c,a                  ; C: the level last seen, in bit 7
leader: ld h,0                  ; leader pulses in a row
pilot:  ld b,0
        call edge
        jr nc,leader            ; no edge in 256 passes: no tape signal yet
        ld a,b
        cp PILOT_MIN
        jr c,leader             ; too short for the leader
        inc h
        jr nz,pilot             ; 256 leader pulses in a row: the leader
sync:   ld b,0
        call edge
        jr nc,leader
        ld a,b
        cp PILOT_MIN
        jr nc,sync              ; still the leader
        ld b,0                  ; the second sync pulse
        call edge
        ret nc
        call byte               ; the sync byte
        ret nc
        ex af,af'
        cp l
        jr nz,bad
        ld h,l                  ; H: the checksum
bytes:  call byte
        ret nc
        ld (ix+0),l
        ld a,h
        xor l
        ld h,a
        inc ix
        dec de
        ld a,d
        or e
        jr nz,bytes
        call byte               ; the checksum
        ret nc
        ld a,h
        xor l
        jr nz,bad
        scf
        ret
bad:    and a
        ret

; Eight bits into L, the most significant first; no carry when the signal stopped.
byte:   ld l,1
nbit:   ld b,0
        call edge
        ret nc
        call edge
        ret nc
        ld a,b
        cp BIT_SPLIT            ; carry for a 0 bit
        ccf
        rl l
        jr nc,nbit
        ret                     ; carry from the marker bit

; Waits for the level to change, counting passes in B; no carry when B reaches 256 first.
; At the edge C takes the new level and the border a colour from R.
edge:   and a
epass:  inc b
        ret z
        ld a,&F5
        in a,(&00)
        xor c
        and &80
        jr z,epass
        xor c
        ld c,a
        ld a,r
        and &1F
        or &40
        exx
        out (c),a
        exx
        scf
        ret
