// The native folder backend for the native fuzz build, where the Windows file system is not
// there: an empty operation table (no file system of this kind is ever opened) and a resolver
// that finds nothing.  The disk-image backend names both for images inside native folders.
#include "vennkit.h"

const fs_system_ops fs_native_ops = {};

int fs_native_resolve(const fs_system*, const char*, char*, size_t) { return -1; }
