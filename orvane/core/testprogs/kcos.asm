; A KC Compact OS for the tests: the standard CRTC set-up, interrupts off and an idle loop, so
; that the machine runs while the test drives the counter chip through its ports.
        org 0
        di
        ld sp,&c000
        ld hl,standard_crtc
        call crtc_table
idle:   jr idle

include "common.inc"

        org &3fff
        db &ff
