; Measures when the gate array's interrupt comes after the vertical sync begins, in polling
; loops of the PPI's port B (bit 0: vertical sync): first the whole sync's length (at &8000),
; then, in the interrupt handler of every interrupt that comes during a sync, the rest of the
; sync (at &8010 on, a 16-bit count each; the number of counts at &8002).  Both loops are the
; same instructions, so rest / length says how far into the sync the interrupt came.
        org 0
        di
        ld sp,&C000
        im 1
        jp start
        ds &38 - $
        jp handler

start:  ld bc,&F782              ; PPI: port B (the sync bit) as input, as the firmware sets it
        out (c),c
        xor a
        ld (&8002),a
        ld bc,&F500
sync_off:
        in a,(c)
        rra
        jr c,sync_off
sync_on:
        in a,(c)
        rra
        jr nc,sync_on
        ld hl,0
length: inc hl
        in a,(c)
        rra
        jr c,length
        ld (&8000),hl
        ld ix,&8010
        ei
idle:   jr idle

handler:
        push af
        push bc
        push hl
        ld bc,&F500
        in a,(c)
        rra
        jr nc,done              ; not during a vertical sync
        ld hl,0
rest:   inc hl
        in a,(c)
        rra
        jr c,rest
        ld (ix+0),l
        ld (ix+1),h
        inc ix
        inc ix
        ld a,(&8002)
        inc a
        ld (&8002),a
done:   pop hl
        pop bc
        pop af
        ei
        ret
