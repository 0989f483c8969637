; Register writes timed from each VSYNC: the standard CRTC set-up, then the (register, value)
; pairs at params up to a register number of &FF; then, for ever, at the start of every VSYNC
; the events at params + &30 in turn: a delay word (passes of a 7-microsecond loop after the
; previous event, or after the VSYNC start for the first), a register and a value, up to a
; delay of &FFFF.
        org 0
        di
        ld sp,&bff0
        ld hl,standard_crtc
        call crtc_table
        ld hl,params
        call write_pairs
        ld a,1
        ld (results),a
frame:  ld b,&f5
vs_off: in a,(c)                ; PPI port B bit 0: VSYNC
        rra
        jr c,vs_off
vs_on:  in a,(c)
        rra
        jr nc,vs_on
        ld hl,params+&30
event:  ld e,(hl)
        inc hl
        ld d,(hl)
        inc hl
        ld a,d
        and e
        inc a
        jr z,frame              ; a delay of &FFFF ends the list
wait:   dec de                  ; 2 + 1 + 1 + 3 microseconds a pass
        ld a,d
        or e
        jr nz,wait
        ld a,(hl)
        inc hl
        ld bc,&bc00
        out (c),a
        ld a,(hl)
        inc hl
        ld b,&bd
        out (c),a
        jr event

; Writes the (register, value) pairs at HL up to a register number of &FF.
write_pairs:
        ld a,(hl)
        cp &ff
        ret z
        inc hl
        ld bc,&bc00
        out (c),a
        ld a,(hl)
        inc hl
        ld b,&bd
        out (c),a
        jr write_pairs

include "common.inc"
