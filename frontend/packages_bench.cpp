// Benchmark of the package reader (not a timed test): classifies and opens a collection zip of
// 500 generated games (its database copied into memory and listed) and takes out the disks of
// one game, printing the time of each step.  Usage: packages_bench [collection.zip]
#include <stdio.h>
#include <windows.h>

#include "dbkit.h"
#include "packages.h"

#ifndef PACKAGES_BENCH_ZIP
#define PACKAGES_BENCH_ZIP "coll500.zip"
#endif

// Readings count from an arbitrary start, so only the difference between two of them means
// anything.
static double now_ms() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return 1000.0 * (double)c.QuadPart / (double)f.QuadPart;
}

int main(int argc, char** argv) {
  const char* linux_path = argc > 1 ? argv[1] : PACKAGES_BENCH_ZIP;
  char path[MAX_PATH];
  // An absolute Linux path gets Wine's Z: drive, so "/tmp/c.zip" ends up as "Z:\tmp\c.zip"; a
  // relative one only has its slashes turned.
  snprintf(path, sizeof path, "%s%s", linux_path[0] == '/' ? "Z:" : "", linux_path);
  for (char* p = path; *p; p++)
    if (*p == '/') *p = '\\';
  char out[MAX_PATH];
  GetTempPathA(sizeof out, out);
  // GetTempPathA ends its result with a backslash, so the name can follow directly.
  strncat(out, "packages_bench", sizeof out - strlen(out) - 1);
  CreateDirectoryA(out, nullptr);

  fs_context* context = fs_open_context(nullptr);
  dbk_start(10, 10, 12, 3000, 0xFC00);
  const int rounds = 5;
  double classify = 0, open = 0, list = 0, extract = 0;
  int kind = -1, records = 0;
  CString image;
  for (int r = 0; r < rounds; r++) {
    double t0 = now_ms();
    // With null for the opened file system, detection releases what it opened, and Open below
    // starts afresh.
    kind = detect_package_kind(context, path, nullptr, PACKAGE_SIZE_LIMIT, nullptr);
    double t1 = now_ms();
    // Declared inside the loop so that each round opens anew; its destructor runs after t4,
    // outside the timings, and before dbk_stop and fs_close_context.
    CGameCollection c;
    // Open also succeeds for packages that are no collection, hence the table test.
    if (!c.Open(context, path, nullptr, 0) || !c.m_table.IsOpen()) {
      fprintf(stderr, "cannot open %s as a collection\n", path);
      return 1;
    }
    double t2 = now_ms();
    records = c.m_table.BuildRecordList();
    // A game from the middle of the list: 500 records give index 250.
    c.m_table.GoToIndex(records / 2);
    double t3 = now_ms();
    // Without a chosen_output the images are made anew, so later rounds do the full work too.
    image = c.ExtractDisks(c.m_table.m_record.m_strTitle, out, c.m_table.m_record.m_strType);
    double t4 = now_ms();
    if (image.IsEmpty()) {
      fprintf(stderr, "extraction failed: %s\n", (LPCSTR)c.GetError());
      return 1;
    }
    classify += t1 - t0;
    open += t2 - t1;
    list += t3 - t2;
    extract += t4 - t3;
  }
  printf("collection %s: kind %d, %d records\n", path, kind, records);
  printf("classify %.2f ms, open with database %.2f ms, record list %.2f ms, "
         "extract one game (2 images) %.2f ms (mean of %d)\n",
         classify / rounds, open / rounds, list / rounds, extract / rounds, rounds);
  printf("first image %s\n", (LPCSTR)image);
  dbk_stop();
  fs_close_context(&context);
  return 0;
}
