// Fuzz target: the Orvane cheat database text as "Open Cheat Database" reads it, every cheat's
// pokes then applied to the running machine.
#include <stdlib.h>

#include "cheat.h"
#include "core.h"
#include "fuzz_support.h"
#include "orvane_fuzz_core.h"
#include "testhost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet_stdout();  // the parser prints its messages
  fuzz::start_orvane_once();
  TestHostPutFile("cheats.txt", data, size);
  if (CheatList* list = LoadCheatDatabase("cheats.txt")) {
    for (const CheatRecord* c = list->first; c; c = c->next) ApplyPokes(c);
    FreeCheatList(list);
    free(list);  // the caller drops the list cell
  }
  TestHostRemoveFile("cheats.txt");
  return 0;
}
