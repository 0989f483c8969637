// Stand-in for the tape until it is written: no tape, the input level stays low.
#include "solvind.h"

namespace solvind {

int tape_level(void) { return 0; }
void tape_timer(int) {}

}  // namespace solvind
