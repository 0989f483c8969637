// The native folder backend for the native fuzz build, where the Windows file system is not
// there: an empty operation table (no file system of this kind is ever opened), a resolver
// that finds nothing and replacements that never happen.  The disk-image and zip backends and
// the copy routines name them for files inside native folders.  The FTP backend (WinINet) is
// not built here either: the copy routines name its table only to tell its folders apart.
#include "vennkit.h"

const fs_system_ops fs_native_ops = {};
const fs_system_ops fs_ftp_ops = {};

int fs_native_resolve(const fs_system*, const char*, char*, size_t) { return -1; }
int fs_native_scratch_name(const char*, char* out, size_t size) {
  if (out && size) out[0] = 0;
  return -1;
}
int fs_native_replace(const char*, const char*) { return -1; }
const char* fs_replace_note(void) { return ""; }
void fs_set_replace_note(const char*, ...) {}
