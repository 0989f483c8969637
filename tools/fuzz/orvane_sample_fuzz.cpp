// Fuzz target: a VOC or WAV recording opened as the Orvane tape reader opens it (the same bytes
// under both names) and played for up to ten seconds of emulated time.
#include "tape.h"
#include "testhost.h"

static void Play(const char* name, const uint8_t* data, size_t size) {
  TestHostPutFile(name, data, size);
  if (OpenTapeSample(name) != 1) return;
  uint32_t now = 0;
  for (int reads = 0; reads < 100000 && now < 10000000u; reads++) {
    const uint32_t next = now + 20 + (reads & 0xFF);
    SampleTapeReadBit(now, next);
    now = next;
  }
  CloseTapeSample();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TestHostReset();
  Play("fuzz.wav", data, size);
  Play("fuzz.voc", data, size);
  return 0;
}
