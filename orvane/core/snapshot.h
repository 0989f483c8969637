// Snapshots of the Orvane core: the "MV - SNA" file, versions 1 to 3 (a 256-byte header of
// the CPU, gate array, CRTC, ROM selection, PPI and sound chip, 64 or 128 KB of memory and,
// in version 3, further chip state and chunks).  The host loads and saves them from its menu
// and at auto-start; files go through the host's file functions.
#pragma once
#include <cstddef>
#include <cstdint>

int SnapshotRead(const char* path);                      // 1 loaded, 0 refused or bad chunk
int SnapshotWrite(const char* path, int size_kb, int version);  // the host's save result
// Reads a snapshot from bytes in memory (SnapshotRead's work on the file's bytes).
int SnapshotReadBytes(const uint8_t* data, size_t length);

// The growable byte buffer the writer builds the file in.
struct ByteBuffer {
  uint8_t* data;
  size_t used;
  size_t capacity;
  size_t step;
  int failed;  // an allocation failed: the contents are incomplete
};
void ByteBufferInit(ByteBuffer* buffer, size_t step);
void ByteBufferAppend(ByteBuffer* buffer, const void* data, size_t length);
void ByteBufferFree(ByteBuffer* buffer);

// Chunks appended to a byte buffer: an identifier and a length patched at the end.
struct ChunkWriter {
  ByteBuffer* buffer;
  size_t start;   // offset of the chunk's identifier
  uint32_t count; // data bytes written
};
void ChunkBegin(ChunkWriter* chunk, ByteBuffer* buffer, const char id[4]);
void ChunkWrite(ChunkWriter* chunk, const void* data, uint32_t length);
void ChunkWriteByte(ChunkWriter* chunk, uint8_t value);
void ChunkWriteWord(ChunkWriter* chunk, uint16_t value);
void ChunkEnd(ChunkWriter* chunk);

// The "CPC+" chunk: applied to the ASIC and written for a CPC+ (with the ASIC's module).
void ReadCpcPlusChunk(const uint8_t* chunk);
void WriteCpcPlusChunk(ByteBuffer* buffer);
