// Fuzz targets of the frontend's readers, one program per reader (FRONTEND_FUZZ_READER names
// it, see CMakeLists.txt), each reading the input the way the program meets such a file:
//   png      a title picture read into a device-independent bitmap, with its text chunks
//   ini      tarnbox.ini through the settings store: every section and value the program
//            reads, the section lines of the menu, one value written back
//   gamedb   tarnbox.dbf (first two bytes: its length, then the table, then tarnbox.dbt)
//            listed, every record read into the game record, the list sorted by title
//   package  a zip package or collection opened from a memory folder as the Setup page opens
//            a drive's entry: classified, its disks listed, its file_id.diz read and parsed,
//            a collection's game list walked
//   diz      a file_id.diz text parsed and turned into a game record
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "dbkit_memstream.h"
#include "fuzz_support.h"
#include "gamedb.h"
#include "packages.h"
#include "png_picture.h"
#include "profile_store.h"
#include "vennkit.h"

namespace {

const std::string kReader = FRONTEND_FUZZ_READER;

void ReadPicture(const uint8_t* data, size_t size) {
  memstream::Store store;
  store.files["title.png"].data.assign(data, data + size);
  stream_table io = memstream::table(&store);
  char text[4][PNG_TEXT_MAX + 1];
  char* texts[4] = {text[0], text[1], text[2], text[3]};
  if (HBITMAP bitmap = png_load_bitmap("title.png", &io, texts)) DeleteObject(bitmap);
}

void ReadSettings(const uint8_t* data, size_t size) {
  memstream::Store store;
  store.files["tarnbox.ini"].data.assign(data, data + size);
  stream_table io = memstream::table(&store);
  profile_store* ini = profile_open_ini("tarnbox.ini", "Default", &io);
  if (!ini) return;
  char value[1024];
  const char* keys[] = {"Emulator0", "Emulator3", "Emulator7", "Drive0", "Drive1"};
  for (const char* key : keys) ini->read_string(ini, key, value, sizeof value, "");
  ini->set_section(ini, "Menu");
  ini->read_string(ini, "Caption", value, sizeof value, "");
  for (int n = 0; n < 64 && ini_read_section_line(ini, n, value, sizeof value) > 0; n++) {
  }
  for (const char* section : {"Dunmere", "Type map", "Subtype map"}) {
    ini->set_section(ini, section);
    ini->read_string(ini, "Path", value, sizeof value, "");
    ini->read_int(ini, "SnapPath", 0);
    for (int n = 0; n < 64 && ini_read_section_line(ini, n, value, sizeof value) > 0; n++) {
    }
  }
  ini->write_string(ini, "Path", "C:\\Games");
  ini->close(&ini);
}

void ReadTable(CGameTable& table) {
  std::vector<int> order;
  for (int ok = table.Go(INT_MIN); ok && (int)order.size() < 20000 && !table.IsAtEnd();
       ok = table.Go(table.GetIndex() + 1)) {
    table.Transfer(0);
    table.m_record.ToText();
    order.push_back(table.GetIndex());
  }
  if (!order.empty()) table.SortIndices(order.data(), (int)order.size(), GC_TITLE, GC_TITLE, 1);
}

void ReadGameDb(const uint8_t* data, size_t size) {
  const uint8_t *table_bytes, *memo;
  size_t table_size, memo_size;
  if (!fuzz::split_table_and_memo(data, size, &table_bytes, &table_size, &memo, &memo_size)) return;
  memstream::Store store;
  store.files["tarnbox.dbf"].data.assign(table_bytes, table_bytes + table_size);
  store.files["tarnbox.dbt"].data.assign(memo, memo + memo_size);
  stream_table io = memstream::table(&store);
  CGameTable table;
  if (table.OpenListed("tarnbox.dbf", &io, 1, 1)) ReadTable(table);
  table.Close();
}

void ReadPackage(const uint8_t* data, size_t size) {
  fs_system* folder = fs_mem_ops.open(nullptr, nullptr, "", 0, nullptr);
  if (!folder) abort();
  void* bytes = malloc(size ? size : 1);
  memcpy(bytes, data, size);
  fs_file* file = fs_mem_add_buffer(folder, "GAME.ZIP", bytes, (int64_t)size);
  if (!file) {
    free(bytes);
  } else {
    file->ops->close(&file);
    fs_context context;
    memset(&context, 0, sizeof context);
    context.root = folder;
    context.separator = '\\';
    CGameCollection package;
    if (package.Open(&context, "GAME.ZIP", folder, 0)) {
      CString text;
      if (read_file_id_diz(&package, text)) {
        DizParsed parsed;
        parsed.text = text;
        parse_file_id_diz(&parsed);
      }
      if (package.m_nKind == 3 && package.m_table.IsOpen()) ReadTable(package.m_table);
    }
    package.Close();
  }
  folder->ops->release(&folder);
}

void ReadDiz(const uint8_t* data, size_t size) {
  DizParsed parsed;
  parsed.text = CString((const char*)data, (int)(size < DIZ_READ_LIMIT ? size : DIZ_READ_LIMIT));
  if (parse_file_id_diz(&parsed)) {
    CGameRecord record;
    record.FromDiz(parsed.values);
    record.ToText();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (kReader == "png") ReadPicture(data, size);
  else if (kReader == "ini") ReadSettings(data, size);
  else if (kReader == "gamedb") ReadGameDb(data, size);
  else if (kReader == "package") ReadPackage(data, size);
  else if (kReader == "diz") ReadDiz(data, size);
  return 0;
}
