// Fuzz target: a Locomotive BASIC file as the extract tool lists it: the whole file as a
// program, then (as for a file with an AMSDOS header) the bytes after the first 128, each
// listed into a buffer the way the text listing is written.
#include <stdarg.h>
#include <stdio.h>

#include "basic_lister.h"

static int print(void* target, const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(line, sizeof line, format, args);
  va_end(args);
  *(size_t*)target += n > 0 ? (size_t)n : 0;
  return n;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t printed = 0;
  basic_list_program(data, size, basic_keywords, print, &printed);
  if (size > 128) basic_list_program(data + 128, size - 128, basic_keywords, print, &printed);
  return 0;
}
