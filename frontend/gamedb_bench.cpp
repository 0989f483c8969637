// Benchmark of the game database: a generated collection database of 10,000 games in a memory
// file system is opened as a collection and walked into the record list (every record read into
// the record buffer through the filter), then the list is sorted by title.  Prints the figures.
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

#include "dbkit.h"
#include "gamedb.h"

namespace {

double now_seconds() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return (double)c.QuadPart / (double)f.QuadPart;
}

// Field widths of the template, in file order.
const int kWidths[16] = {50, 40, 4, 20, 30, 30, 7, 2, 1, 1, 1, 1, 50, 50, 50, 50};

std::string make_collection(int games) {
  uint8_t head[GAMEDB_TEMPLATE_SIZE];
  GameDbTemplate(head);
  head[4] = (uint8_t)games;
  head[5] = (uint8_t)(games >> 8);
  std::string b((const char*)head, 545);
  char value[64];
  for (int i = 0; i < games; i++) {
    std::string rec = i % 50 == 7 ? "*" : " ";   // a few deleted records
    for (int f = 0; f < 16; f++) {
      switch (f) {
        case 0: snprintf(value, sizeof value, "Game %d of the collection", (i * 7919) % games); break;
        case 1: snprintf(value, sizeof value, "Company %d", i % 97); break;
        case 2: snprintf(value, sizeof value, "%4d", 1984 + i % 10); break;
        case 3: snprintf(value, sizeof value, "English"); break;
        case 4: snprintf(value, sizeof value, "Type %d", i % 9); break;
        case 5: snprintf(value, sizeof value, "Subtype %d", i % 5); break;
        case 6: snprintf(value, sizeof value, "%7d", 1000 + i * 13); break;
        case 7: snprintf(value, sizeof value, "%2d", 1 + i % 2); break;
        case 8: case 9: case 10: case 11: snprintf(value, sizeof value, "%c", i & 1 ? 'Y' : 'N'); break;
        default: snprintf(value, sizeof value, "Text of field %d for game %d", f, i); break;
      }
      std::string v(value);
      v.resize(kWidths[f], ' ');
      rec += v;
    }
    b += rec;
  }
  b += '\x1a';
  return b;
}

}  // namespace

int main() {
  const int kGames = 10000;
  const int kRounds = 5;
  dbk_start(10, 10, 12, 3000, 0xFC00);
  fs_context* context = fs_open_context(nullptr);
  fs_system* mem = fs_mem_ops.open(context, nullptr, "DB", 0, nullptr);
  if (!mem) return 1;
  std::string bytes = make_collection(kGames);
  fs_file* f = mem->ops->open_file(mem, "tarnbox.dbf", FS_MODE_MAKE, nullptr);
  f->ops->write(f, bytes.data(), bytes.size());
  f->ops->close(&f);
  stream_table io;
  fs_stream_table(&io, mem);

  double best = 1e9;
  int listed = 0;
  for (int round = 0; round < kRounds; round++) {
    CGameTable table;
    double t0 = now_seconds();
    if (!table.OpenListed("tarnbox.dbf", &io, 1, 1)) return 1;
    listed = table.m_nRecordCount;
    double t = now_seconds() - t0;
    if (t < best) best = t;
  }
  printf("open and list %d records (%d listed): best of %d %.1f ms, %.0f records/s\n", kGames,
         listed, kRounds, best * 1000.0, kGames / best);

  CGameTable table;
  table.OpenListed("tarnbox.dbf", &io, 1, 1);
  std::vector<int> idx(table.m_nRecordCount);
  for (int i = 0; i < table.m_nRecordCount; i++) idx[i] = i;
  double t0 = now_seconds();
  table.SortIndices(idx.data(), (int)idx.size(), GC_TITLE, GC_COMPANY, 1);
  double t = now_seconds() - t0;
  printf("sort %d listed records by title: %.1f ms\n", (int)idx.size(), t * 1000.0);
  table.Close();
  mem->ops->release(&mem);
  dbk_stop();
  fs_close_context(&context);
  return 0;
}
