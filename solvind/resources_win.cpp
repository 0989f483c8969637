// The Windows side of Solvind32's host seam: program resources (the ROM images of type "ROM")
// are found in the program's own module, and a disc written back replaces its file at once.
#include <windows.h>

#include "solvind.h"

namespace solvind {

const uint8_t* host_find_resource(const char* name, const char* type, size_t* size) {
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, name, type);
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(module, found);
  if (!loaded) return nullptr;
  const void* bytes = LockResource(loaded);
  if (!bytes) return nullptr;
  *size = SizeofResource(module, found);
  return static_cast<const uint8_t*>(bytes);
}

bool host_replace_file(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace solvind
