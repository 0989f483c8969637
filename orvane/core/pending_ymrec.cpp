// Stand-in for the YM recorder until it is written.  The module that defines this function
// deletes this file.
#include "machine.h"

void YmRecordFrame(void) {}
