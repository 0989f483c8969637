// Stand-in of the disc controller and drives until they exist: the main status register reads
// 0x80 (ready for a byte), the data register 0xFF, writes and a file offered to drive A are
// ignored.
#include "machine.h"

uint8_t fdc_read(int data_register)
{
    return data_register ? 0xFF : 0x80;
}

void fdc_write(int, uint8_t) {}

void fdc_motor(uint8_t) {}

void fdc_reset(void) {}

int drive_offer(const char *)
{
    return 0;
}

int drive_loaded(int)
{
    return 0;
}

void drives_close(void) {}
