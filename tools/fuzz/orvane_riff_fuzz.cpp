// Fuzz target: RIFF chunk access as the cartridge reader uses it: the bounds check first,
// then, only for a form that passes it and whose length field fits the bytes (the search walks
// by that field), the walk over its chunks and the searches for chunks the readers look for.
#include <stdlib.h>
#include <string.h>

#include "riff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12 || size > (1u << 24)) return 0;
  uint8_t* form = (uint8_t*)malloc(size);
  memcpy(form, data, size);
  if (RiffChunksInside(form, (uint32_t)size) && RiffChunkLength(form) <= size - 8) {
    const uint8_t* end = form + size;
    unsigned sum = 0;
    for (uint8_t* chunk = RiffFirstChunk(form); chunk + 8 <= end; chunk = RiffNextChunk(chunk)) {
      sum += RiffChunkId(chunk) + RiffChunkLength(chunk);
      if (RiffChunkLength(chunk)) sum += RiffChunkData(chunk)[0];
    }
    const uint32_t wanted[] = {RiffId('c', 'b', '0', '0'), RiffId('f', 'm', 't', ' '),
                               RiffId('d', 'a', 't', 'a'), RiffId('C', 'P', 'C', '+')};
    for (uint32_t id : wanted) {
      if (uint8_t* chunk = RiffFindChunk(form, id)) sum += RiffChunkLength(chunk);
    }
    if (sum == 0x12345678) abort();  // keeps the reads
  }
  free(form);
  return 0;
}
