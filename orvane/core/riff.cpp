// RIFF chunk access (riff.h): reads and writes chunk headers in place.
#include "riff.h"

namespace {

// Built byte by byte, so the pointer needs no alignment and the host's byte order plays no part;
// each byte is widened to 32 bits unsigned before its shift, so a top byte of 0x80 or more meets
// no sign bit.
uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

uint32_t RiffChunkId(const uint8_t* chunk) { return ReadLe32(chunk); }
uint32_t RiffChunkLength(const uint8_t* chunk) { return ReadLe32(chunk + 4); }

void RiffSetChunkLength(uint8_t* chunk, uint32_t length) {
  chunk[4] = static_cast<uint8_t>(length);
  chunk[5] = static_cast<uint8_t>(length >> 8);
  chunk[6] = static_cast<uint8_t>(length >> 16);
  chunk[7] = static_cast<uint8_t>(length >> 24);
}

uint8_t* RiffChunkData(uint8_t* chunk) { return chunk + 8; }
uint8_t* RiffNextChunk(uint8_t* chunk) { return chunk + 8 + RiffChunkLength(chunk); }
uint8_t* RiffFirstChunk(uint8_t* form) { return form + 12; }

uint8_t* RiffFindChunk(uint8_t* form, uint32_t id) {
  const uint64_t form_length = RiffChunkLength(form);
  uint64_t offset = 12;
  while (offset < form_length) {
    uint8_t* chunk = form + offset;
    if (RiffChunkId(chunk) == id) return chunk;
    // Summed in 64 bits, so a huge length ends the walk instead of wrapping the offset back to a
    // low value.
    offset += 8 + static_cast<uint64_t>(RiffChunkLength(chunk));
  }
  return nullptr;
}

int RiffChunksInside(const uint8_t* form, uint32_t total_size) {
  uint64_t offset = 12;
  if (total_size < offset) return 0;
  while (offset < total_size) {
    const uint64_t left = total_size - offset;
    // A rest of 1 to 7 bytes can't hold a header, so its length field is not read.
    if (left < 8) return 0;
    // In 32 bits a length of 0xFFFFFFF8 plus 8 would wrap to 0 and pass; here it gives 0x100000000
    // and is refused.
    const uint64_t size = 8 + static_cast<uint64_t>(RiffChunkLength(form + offset));
    if (size > left) return 0;
    offset += size;
  }
  return 1;
}
