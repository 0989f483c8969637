// Fuzz targets of Solvind32's media readers, one program per reader (SOLVIND_FUZZ_READER names
// it, see CMakeLists.txt): the input becomes a file, as a user's file reaches the emulator,
// and is read by that reader on a machine started on made-up ROMs: a disc image inserted, a
// snapshot loaded, a CDT or VOC tape inserted and played out, or a zip archive's directory
// scanned and each wanted member extracted into a temporary file.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "media.h"
#include "solvind.h"
#include "testhost.h"

using namespace solvind;

namespace {

void StartMachine() {
  testhost_reset();
  std::vector<uint8_t> rom(0x8000, 0x11);
  for (const char* name : {"CPC464", "CPC664", "CPC6128"}) testhost_add_resource(name, "ROM", rom);
  std::vector<uint8_t> amsdos(0x4000, 0x77);
  amsdos[0] = 1;
  testhost_add_resource("AMSDOS", "ROM", amsdos);
  if (emulator_init() != 0) abort();
}

// Plays a loaded tape, bounded, so the player walks whatever the reader kept.
void PlayOut() {
  solvind_config.tape_play_button = 0x10;
  for (int k = 0; k < 2000 && solvind_config.tape_play_button; ++k) tape_timer(1 << 20);
  eject_tape();
}

void ReadZip(const char* path) {
  zip_member_list list;
  memset(&list, 0, sizeof list);
  snprintf(list.path, sizeof list.path, "%s", path);
  snprintf(list.extensions, sizeof list.extensions, ".dsk.sna");
  if (zip_scan_directory(&list) == 0) {
    const char* member = list.members;
    for (int n = 0; n < list.count; ++n) {
      uint32_t offset;
      memcpy(&offset, member + strlen(member) + 1, 4);
      member += strlen(member) + 5;
      char temp[TEXT_SIZE];
      if (zip_extract_to_temp(path, temp, offset) == 0) remove(temp);
    }
  }
  zip_free_list(&list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (StartMachine(), true);
  (void)started;
  const std::string path = fuzz::write_input("input." SOLVIND_FUZZ_READER, data, size);
  const std::string reader = SOLVIND_FUZZ_READER;
  if (reader == "dsk") {
    if (load_disk_image(path.c_str(), 0) == 0) eject_disk_image(0);
  } else if (reader == "sna") {
    load_snapshot(path.c_str());
  } else if (reader == "cdt") {
    if (insert_cdt_tape(path.c_str()) == 0) PlayOut();
  } else if (reader == "voc") {
    if (insert_voc_tape(path.c_str()) == 0) PlayOut();
  } else if (reader == "zip") {
    ReadZip(path.c_str());
  }
  return 0;
}
