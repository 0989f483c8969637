// RIFF chunk access over data held whole in memory: pointers into the caller's buffer, nothing
// copied.  A chunk is a 4-byte identifier, a 32-bit little-endian data length and the data;
// the next chunk follows directly (no pad byte after odd lengths).  A form ("RIFF") has its
// type at offset 8 and its first inner chunk at 12.  Used by the cartridge, WAV tape and
// snapshot readers and writers; check untrusted data with RiffChunksInside before walking it.
#pragma once

#include <cstdint>

// The identifier of four characters as RiffChunkId returns it.
constexpr uint32_t RiffId(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
         static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

uint32_t RiffChunkId(const uint8_t* chunk);
uint32_t RiffChunkLength(const uint8_t* chunk);
void RiffSetChunkLength(uint8_t* chunk, uint32_t length);
uint8_t* RiffChunkData(uint8_t* chunk);
uint8_t* RiffNextChunk(uint8_t* chunk);
uint8_t* RiffFirstChunk(uint8_t* form);
// The first inner chunk with that identifier, or null; walks while a chunk's offset from the
// form start stays below the form's length value.
uint8_t* RiffFindChunk(uint8_t* form, uint32_t id);
// 1 when the inner chunks, one after another from offset 12, end within total_size bytes.
int RiffChunksInside(const uint8_t* form, uint32_t total_size);
