// Stand-ins for the printer port until it is written.  The module that defines these
// functions deletes this file.
#include "machine.h"

namespace {
int g_printer_method = 3;
}  // namespace

void PrinterSetMethod(int method) { g_printer_method = method; }
int GetPrinterMethod(void) { return g_printer_method; }
void DigiblasterFlush(void) {}
