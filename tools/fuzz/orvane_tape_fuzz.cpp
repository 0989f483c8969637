// Fuzz target: a TZX/CDT tape image checked and played by the Orvane core as the firmware reads
// it, for up to twenty seconds of tape time in reads of a few cycles (loops, jumps, pauses and
// direct recordings included), then rewound and played briefly again.  (The player steps every
// 4 cycles, so a longer bound only makes each input slower, not the search wider.)
#include "tape.h"
#include "testhost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TestHostReset();
  TapeValidate(data, (uint32_t)size);
  TestHostPutFile("fuzz.cdt", data, size);
  if (TapeLoad("fuzz.cdt") != 1) return 0;
  // 4 MHz cycles: twenty seconds of tape at most.
  const uint64_t bound = 4000000ull * 20;
  uint64_t cycles = 0;
  for (int reads = 0; !TapeAtEnd() && cycles < bound && reads < 200000; reads++) {
    const uint32_t step = 8 + (reads & 0x3FF);
    TapeReadBit(step);
    cycles += step;
  }
  TapeRewind();
  for (int reads = 0; reads < 1000 && !TapeAtEnd(); reads++) TapeReadBit(100);
  TapeRemove();
  return 0;
}
