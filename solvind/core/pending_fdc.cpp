// Stand-in for the floppy controller until it is written: the main status says "ready for a
// command byte", data reads give 0xFF, and the last byte written and the motor are kept so the
// port decoding can be seen to reach them.
#include "solvind.h"

namespace solvind {

uint8_t fdc_last_write;
int fdc_motor;
int fdc_data_reads;

uint8_t fdc_read_status(void) { return 0x80; }
uint8_t fdc_read_data(void) {
  ++fdc_data_reads;
  return 0xFF;
}
void fdc_write_data(uint8_t value) { fdc_last_write = value; }
void fdc_set_motor(int on) { fdc_motor = on; }
void fdc_reset(void) {
  fdc_last_write = 0;
  fdc_motor = 0;
  fdc_data_reads = 0;
}
bool fdc_in_execution(void) { return false; }
void fdc_byte_timer(int) {}

}  // namespace solvind
