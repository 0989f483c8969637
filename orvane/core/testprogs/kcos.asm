; A KC Compact OS for the tests: interrupts off and an idle loop, so that the machine runs
; while the test drives the counter chip through its ports.
        org 0
        di
        ld sp,&c000
idle:   jr idle

        org &3fff
        db &ff
