/* fs_core.cpp - vennkit's core: the context, file-system records, chains and full paths,
 * reference counts, the shared file routines over a stream, formatted output.
 * Called by every backend and by the library's users (see vennkit.h). */
#include "vennkit.h"
