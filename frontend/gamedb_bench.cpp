// Benchmark of the game database: a generated collection database of 10,000 games in a memory
// file system is opened as a collection and walked into the record list (every record read into
// the record buffer through the filter), then the list is sorted by title (then company).  Each
// round times both; the last lines give the minimum and median of the rounds.  With a path, the
// table is also written there (for a peer to read the same bytes, frontend/gamedb_bench.sh).
// Usage: gamedb_bench [ROUNDS] [TABLE_PATH]
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <algorithm>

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

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int kGames = 10000;
  const int rounds = argc > 1 && atoi(argv[1]) > 0 ? atoi(argv[1]) : 5;
  dbk_start(10, 10, 12, 3000, 0xFC00);
  fs_context* context = fs_open_context(nullptr);
  fs_system* mem = fs_mem_ops.open(context, nullptr, "DB", 0, nullptr);
  if (!mem) return 1;
  std::string bytes = make_collection(kGames);
  fs_file* f = mem->ops->open_file(mem, "tarnbox.dbf", FS_MODE_MAKE, nullptr);
  f->ops->write(f, bytes.data(), bytes.size());
  f->ops->close(&f);
  if (argc > 2) {
    FILE* out = fopen(argv[2], "wb");
    if (!out || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return 1;
    fclose(out);
  }
  stream_table io;
  fs_stream_table(&io, mem);

  std::vector<double> opens, sorts;
  int listed = 0;
  for (int round = 0; round < rounds; round++) {
    CGameTable table;
    double t0 = now_seconds();
    if (!table.OpenListed("tarnbox.dbf", &io, 1, 1)) return 1;
    opens.push_back(now_seconds() - t0);
    listed = table.m_nRecordCount;
    std::vector<int> idx(table.m_nRecordCount);
    for (int i = 0; i < table.m_nRecordCount; i++) idx[i] = i;
    t0 = now_seconds();
    table.SortIndices(idx.data(), (int)idx.size(), GC_TITLE, GC_COMPANY, 1);
    sorts.push_back(now_seconds() - t0);
    table.Close();
    printf("round %d: open and list %.1f ms, sort %.1f ms\n", round + 1, opens.back() * 1000.0,
           sorts.back() * 1000.0);
  }
  printf("open and list %d records (%d listed): min %.1f ms, median %.1f ms\n", kGames, listed,
         *std::min_element(opens.begin(), opens.end()) * 1000.0, median(opens) * 1000.0);
  printf("sort %d listed records by title: min %.1f ms, median %.1f ms\n", listed,
         *std::min_element(sorts.begin(), sorts.end()) * 1000.0, median(sorts) * 1000.0);
  mem->ops->release(&mem);
  dbk_stop();
  fs_close_context(&context);
  return 0;
}
