// Fuzz targets of the companion programs' readers, one program per reader
// (COMPANION_FUZZ_READER names it, see CMakeLists.txt), each over the in-memory test host:
//   ini   VEXMOOR.INI as the settings reader takes it
//   zip   a zip archive listed and every member read through the archive-aware file open
//   ym    a YM2, YM3 or YM5 file (or what claims to be an LHA archive) loaded by lutebox95
//   sna   a snapshot loaded into vexmoor95's running machine, which runs a frame
//   tape  a TZX/CDT, CSW, VOC or WAV tape opened by vexmoor95 and played for up to 150 frames
//   disc  a DSK image in vexmoor95's drive A, every track sought and its sectors read through
//         the uPD765's commands
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "files.h"
#include "hostlayer.h"
#include "options.h"
#include "testhost.h"
#include "text.h"

#if defined(COMPANION_FUZZ_PLAYER)
#include "ay.h"
#include "player.h"
#include "wave.h"
#include "window.h"
#else
#include "media.h"
#include "vexmoor.h"
#include "vexmoor_testhost.h"
#endif

namespace {

const std::string kReader = COMPANION_FUZZ_READER;

std::vector<uint8_t> Bytes(const uint8_t* data, size_t size) {
  return std::vector<uint8_t>(data, data + size);
}

void ReadZip(const uint8_t* data, size_t size) {
  testhost_reset();
  host_layer_reset(0);
  testhost_make_folder("C:\\TEMP");
  temp_folder_take();
  testhost_put_file("C:\\VEXMOOR\\F.ZIP", Bytes(data, size));
  std::vector<std::string> names;
  for (int ok = zip_find_first("C:\\VEXMOOR\\F.ZIP\\*.*", 0xFFFF); ok && names.size() < 64;
       ok = zip_find_next())
    names.push_back(find_record()->name);
  zip_find_close();
  uint8_t buffer[4096];
  for (const std::string& name : names) {
    file_handle f = file_open_any(("C:\\VEXMOOR\\F.ZIP\\" + name).c_str(), FILE_MODE_READ);
    if (!f) continue;
    uint32_t done = 0;
    while (file_read(f, buffer, sizeof buffer, &done) && done > 0) {
    }
    file_close_any(f);
  }
  extraction_list_clear();
}

#if defined(COMPANION_FUZZ_PLAYER)
// The archiver never starts: an input that claims to be an LHA archive fails as without one.
// Its folder is made and removed in the test host's tables.
int NoArchiver(const char*, uint32_t*) { return 0; }
uint32_t NoShortPath(const char*, char*, uint32_t) { return 0; }
int MakeFolder(const char* path) {
  uint32_t attributes;
  if (testhost_table()->file_attributes(path, &attributes)) return 0;
  testhost_make_folder(path);
  return 1;
}
int RemoveFolder(const char* path) {
  testhost_remove(path);
  return 1;
}
const player_seams kSeams = {NoArchiver, NoShortPath, MakeFolder, RemoveFolder};

void LoadYm(const uint8_t* data, size_t size) {
  testhost_reset();
  host_layer_reset(1);
  player_reset();
  ay_reset();
  player_use_seams(&kSeams);
  testhost_make_folder("C:\\SONGS");
  testhost_set_current_folder("C:\\SONGS");
  testhost_put_file("C:\\SONGS\\TUNE.YM", Bytes(data, size));
  char* line = argument_line();
  memset(line, 0, ARGUMENT_LINE_SIZE);
  strcpy(line, "C:\\SONGS\\TUNE.YM");
  if (ym_load()) {
    for (uint32_t frame = 0; frame < g_song.frames && frame < 4096; frame++)
      for (int reg = 0; reg < 14; reg++) ym_register(frame, reg);
  }
  ym_unload();
}
#else
// Sends a command to the uPD765 and takes its execution and result bytes, bounded.
void Command(std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) upd765_data_write(b);
  for (int guard = 0; upd765_status() == 0xF0 && guard < 0x10000; ++guard) upd765_data_read();
  for (int guard = 0; upd765_status() == 0xD0 && guard < 16; ++guard) upd765_data_read();
}

void StartMachine() {
  vexmoor_testhost_reset();
  g_option[OPT_REAL_SPEED] = 0;
  testhost_make_folder("C:\\MEDIA");
  testhost_make_folder("C:\\TEMP");
  temp_folder_take();
  for (text_id t : {TEXT_DISC_PATH, TEXT_VOC_PATH, TEXT_SNAP_PATH})
    text_copy(option_text(t), option_text_size(t), "C:\\MEDIA\\");
  if (!vexmoor_start()) abort();
}

void ReadMedia(const uint8_t* data, size_t size) {
  static bool started = (StartMachine(), true);
  (void)started;
  if (kReader == "sna") {
    testhost_put_file("C:\\MEDIA\\F.SNA", Bytes(data, size));
    if (snapshot_load_file("C:\\MEDIA\\F.SNA")) vexmoor_frames(1);
  } else if (kReader == "tape") {
    // The same bytes under each name the reader tells the formats by.
    for (const char* name : {"C:\\MEDIA\\F.CDT", "C:\\MEDIA\\F.CSW", "C:\\MEDIA\\F.VOC",
                             "C:\\MEDIA\\F.WAV"}) {
      testhost_put_file(name, Bytes(data, size));
      if (tape_open(name)) {
        for (int f = 0; f < 150 && tape_mode() >= 0; ++f) tape_signal_frame();
      }
      tape_eject();
      testhost_remove(name);
    }
  } else if (kReader == "disc") {
    testhost_put_file("C:\\MEDIA\\F.DSK", Bytes(data, size));
    if (disc_open(0, "C:\\MEDIA\\F.DSK")) {
      upd765_motor(1);
      for (uint8_t track = 0; track < 44; track++) {
        Command({0x0F, 0x00, track});
        Command({0x08});
        for (int i = 0; i < 10; i++) Command({0x4A, 0x00});
        for (uint8_t first : {0x01, 0x41, 0xC1})
          Command({0x46, 0x00, track, 0x00, first, 0x02, static_cast<uint8_t>(first + 8), 0x2A, 0xFF});
      }
      upd765_motor(0);
      disc_eject(0);
    }
    testhost_remove("C:\\MEDIA\\F.DSK");
  }
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (kReader == "ini") {
    testhost_reset();
    host_layer_reset(0);
    testhost_put_text("C:\\VEXMOOR\\VEXMOOR.INI", std::string((const char*)data, size));
    ini_read();
  } else if (kReader == "zip") {
    ReadZip(data, size);
  } else {
#if defined(COMPANION_FUZZ_PLAYER)
    LoadYm(data, size);
#else
    ReadMedia(data, size);
#endif
  }
  return 0;
}
