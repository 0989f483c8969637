// Fuzz target: a CPC+ cartridge file (RIFF form "AMS!") checked and loaded by the Orvane core as
// "Open Cartridge" does: the machine becomes a 6128+ running from the cartridge's pages.
#include <stdlib.h>

#include "cartridge.h"
#include "core.h"
#include "orvane_fuzz_core.h"
#include "testhost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::start_orvane_once();
  CartridgeValidate(data, (uint32_t)size);
  TestHostPutFile("fuzz.cpr", data, size);
  if (CartridgeLoad("fuzz.cpr") == 1) {
    for (int n = 0; n < CARTRIDGE_PAGES; n++) CartridgeGetPage(n);
  }
  TestHostRemoveFile("fuzz.cpr");
  return 0;
}
