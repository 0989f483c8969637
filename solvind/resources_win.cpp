// The Windows side of Solvind32's resource seam: program resources (the ROM images of type
// "ROM") are found in the program's own module.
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

}  // namespace solvind
