// Stand-ins for the tape and zip readers until they are written: every file is refused as one
// that does not open, and no tape is ever inserted.
#include <cstdlib>

#include "media.h"
#include "solvind.h"

namespace solvind {

zip_member_list zip_info;

int insert_cdt_tape(const char*) { return ERR_FILE_OPEN; }
int insert_voc_tape(const char*) { return ERR_FILE_OPEN; }
void eject_tape(void) {}
bool tape_loaded(void) { return false; }
int zip_scan_directory(zip_member_list*) { return ERR_FILE_OPEN; }
int zip_extract_to_temp(const char*, char*, uint32_t) { return ERR_ZIP_INFLATE; }
void zip_free_list(zip_member_list* list) {
  std::free(list->members);
  list->members = nullptr;
  list->count = 0;
}

}  // namespace solvind
