// Tape of the Orvane core (tape.h): the TZX/CDT check, the block player with its generators of
// pulse trains and its loops (0x24/0x25), the data bit table, and the VOC and WAV sample reader
// with its 32 KB buffer.
// The image lives whole in memory; every field the player reads lies inside a block that the
// check found wholly inside the file.  The sample file is read through the host in pieces.
#include "tape.h"

#include <cstdlib>
#include <cstring>

#include "orvane_host.h"
#include "ppi.h"

namespace {

enum { TRAIN_NONE = 0, TRAIN_PULSES = 1, TRAIN_PAUSE = 2, TRAIN_LEVEL = 3 };

struct Train {
  int kind;
  uint64_t count;
  uint64_t length;   // cycles of one pulse (of the whole pause or level)
  uint64_t total;
  uint64_t elapsed;
  int level;         // TRAIN_LEVEL: the level it holds
};

struct Player {
  uint8_t* image;
  uint32_t length;
  int owned;
  uint32_t block;      // offset of the current block
  int at_end;
  int level;
  int polarity;
  uint64_t carry;
  Train train;
  int sub;             // the generator's sub-state
  uint32_t index;      // pulse of a sequence, byte of data, sample of a recording
  int bit;             // pulse within the current byte (0 to 15)
  uint32_t zero, one;  // data pulse lengths in cycles
  uint32_t data_at, data_bytes;
  int last_bits;
  uint32_t loop_start;  // the block after the running loop's start block (0x24)
  uint32_t loop_left;   // passes of the loop still to play after this one
};

Player g_tape;
uint16_t g_bits[256];

uint32_t W(const uint8_t* p) { return (uint32_t)(p[0] | p[1] << 8); }
uint32_t T(const uint8_t* p) { return (uint32_t)(p[0] | p[1] << 8 | p[2] << 16); }
uint32_t D(const uint8_t* p) { return (uint32_t)(p[0] | p[1] << 8 | p[2] << 16) | (uint32_t)p[3] << 24; }

const char kSignature[8] = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A};

// The bytes of a block's fixed part (the ID and the fields its length is read from) and its
// whole length, in 64 bits so that no 32-bit field can wrap it.  Called with at least the fixed
// part inside the data.
uint32_t FixedSize(uint8_t id) {
  switch (id) {
    case 0x10: case 0x2A: case 0x40: case 0x12: return 5;
    case 0x11: return 19;
    case 0x13: case 0x21: case 0x30: case 0x33: return 2;
    case 0x14: return 11;
    case 0x15: case 0x34: return 9;
    case 0x20: case 0x23: case 0x24: case 0x26: case 0x28: case 0x32: case 0x31: return 3;
    case 0x22: case 0x25: case 0x27: return 1;
    case 0x35: return 21;
    case 0x5A: return 10;
    default: return 5;
  }
}

uint64_t BlockLength(const uint8_t* b) {
  switch (b[0]) {
    case 0x10: return (uint64_t)W(b + 3) + 5;
    case 0x11: return (uint64_t)T(b + 16) + 19;
    case 0x12: return 5;
    case 0x13: return (uint64_t)b[1] * 2 + 2;
    case 0x14: return (uint64_t)T(b + 8) + 11;
    case 0x15: return (uint64_t)T(b + 6) + 9;
    case 0x20: case 0x23: case 0x24: return 3;
    case 0x21: case 0x30: return (uint64_t)b[1] + 2;
    case 0x22: case 0x25: case 0x27: return 1;
    case 0x26: return (uint64_t)W(b + 1) * 2 + 3;
    case 0x28: case 0x32: return (uint64_t)W(b + 1) + 3;
    case 0x31: return (uint64_t)b[2] + 3;
    case 0x33: return (uint64_t)b[1] * 3 + 2;
    case 0x34: return 9;
    case 0x35: return (uint64_t)D(b + 17) + 21;
    case 0x40: return (uint64_t)T(b + 2) + 5;
    case 0x5A: return 10;
    default: return (uint64_t)D(b + 1) + 5;
  }
}

// The length of the block at `at` when it lies wholly inside the data; 0 when it does not.
uint64_t CheckedLength(const uint8_t* data, uint32_t length, uint32_t at) {
  if (at >= length || length - at < FixedSize(data[at])) return 0;
  const uint64_t n = BlockLength(data + at);
  if (n < FixedSize(data[at]) || n >= length || at + n > length) return 0;
  return n;
}

int Playable(uint8_t id) { return (id >= 0x10 && id <= 0x15) || id == 0x20; }

uint64_t Cycles(uint32_t tstates) { return ((uint64_t)tstates * 74898) >> 16; }
uint64_t PauseCycles(uint32_t ms) { return (uint64_t)ms * 3500; }

// ---- trains ----------------------------------------------------------------------------------

void SetPulses(Train* t, uint64_t count, uint64_t length) {
  t->kind = TRAIN_PULSES;
  t->count = count;
  t->length = length;
  t->total = count * length;
}

void SetPause(Train* t, uint64_t length) {
  t->kind = TRAIN_PAUSE;
  t->count = 0;
  t->length = length;
  t->total = length;
}

void SetLevel(Train* t, uint64_t length, int level) {
  t->kind = TRAIN_LEVEL;
  t->count = 0;
  t->length = length;
  t->total = length;
  t->level = level;
}

// Starts a new train with the cycles carried from the last; 0 when it is empty (it ends at once).
int BeginTrain(Train* t) {
  if (t->total == 0) return 0;
  t->elapsed = g_tape.carry;
  g_tape.carry = 0;
  if (t->kind == TRAIN_PAUSE) g_tape.polarity = g_tape.level = 0;
  if (t->kind == TRAIN_LEVEL) g_tape.polarity = g_tape.level = t->level;
  return 1;
}

// Advances the running train; 1 when it has ended.
int AdvanceTrain(uint64_t cycles) {
  Train& t = g_tape.train;
  t.elapsed += cycles;
  if (t.elapsed >= t.total) {
    g_tape.carry = t.elapsed - t.total;
    if (t.kind == TRAIN_PULSES) {
      if (t.count & 1) g_tape.polarity ^= 1;
      g_tape.level = g_tape.polarity;
    }
    if (t.kind == TRAIN_LEVEL) g_tape.level = g_tape.polarity;
    t.kind = TRAIN_NONE;
    return 1;
  }
  if (t.kind == TRAIN_PULSES) g_tape.level = g_tape.polarity ^ (int)((t.elapsed / t.length) & 1);
  // A sample holds its level for its whole length: each read starts at 1, so every step of
  // the sample sets it again.
  if (t.kind == TRAIN_LEVEL) g_tape.level = t.level;
  return 0;
}

// ---- generators ------------------------------------------------------------------------------

void StartData(uint32_t zero, uint32_t one, uint32_t at, uint32_t bytes, int last_bits) {
  g_tape.zero = (uint32_t)Cycles(zero);
  g_tape.one = (uint32_t)Cycles(one);
  g_tape.data_at = at;
  g_tape.data_bytes = bytes;
  g_tape.last_bits = last_bits > 8 ? 8 : last_bits;
  g_tape.index = 0;
  g_tape.bit = 0;
}

// The next data pulse; 0 when the data is sent.
int DataPulse(Train* t) {
  for (;;) {
    if (g_tape.index >= g_tape.data_bytes) return 0;
    const int bits = g_tape.index + 1 == g_tape.data_bytes ? g_tape.last_bits : 8;
    if (g_tape.bit >= 2 * bits) {
      g_tape.index++;
      g_tape.bit = 0;
      continue;
    }
    const uint16_t pattern = g_bits[g_tape.image[g_tape.data_at + g_tape.index]];
    const int one = (pattern >> (15 - g_tape.bit)) & 1;
    g_tape.bit++;
    SetPulses(t, 1, one ? g_tape.one : g_tape.zero);
    return 1;
  }
}

// Blocks 0x10, 0x11 and 0x14: pilot, syncs, data, pause as each has them.
int DataBlock(const uint8_t* b, Train* t) {
  const uint8_t id = b[0];
  const uint8_t* p = b + 1;
  for (;;) {
    switch (g_tape.sub) {
      case 0:
        g_tape.sub = 1;
        if (id == 0x10) return SetPulses(t, 3220, Cycles(2168)), 1;
        if (id == 0x11) return SetPulses(t, W(p + 10), Cycles(W(p))), 1;
        break;
      case 1:
        g_tape.sub = 2;
        if (id == 0x10) return SetPulses(t, 1, Cycles(667)), 1;
        if (id == 0x11) return SetPulses(t, 1, Cycles(W(p + 2))), 1;
        break;
      case 2:
        g_tape.sub = 3;
        if (id == 0x10) return SetPulses(t, 1, Cycles(735)), 1;
        if (id == 0x11) return SetPulses(t, 1, Cycles(W(p + 4))), 1;
        break;
      case 3:
        g_tape.sub = 4;
        if (id == 0x10) StartData(855, 1710, g_tape.block + 5, W(p + 2), 8);
        if (id == 0x11) StartData(W(p + 6), W(p + 8), g_tape.block + 19, T(p + 15), p[12]);
        if (id == 0x14) StartData(W(p), W(p + 2), g_tape.block + 11, T(p + 7), p[4]);
        break;
      case 4:
        if (DataPulse(t)) return 1;
        g_tape.sub = 5;
        break;
      case 5: {
        g_tape.sub = 6;
        const uint32_t pause = id == 0x10 ? W(p) : id == 0x11 ? W(p + 13) : W(p + 5);
        if (pause) return SetPause(t, PauseCycles(pause)), 1;
        break;
      }
      default:
        return 0;
    }
  }
}

// Direct recording (0x15): one sample of its T-states each, from the top bit of every byte,
// the last byte's used bits only; then its pause.
int DirectRecording(const uint8_t* b, Train* t) {
  const uint8_t* p = b + 1;
  const uint32_t per = W(p), bytes = T(p + 5);
  const int used = p[4] > 8 ? 8 : p[4];
  if (g_tape.sub == 0) {
    if (per == 0 || bytes == 0) return 0;
    g_tape.sub = 1;
    g_tape.index = 0;
  }
  if (g_tape.sub == 1) {
    const uint64_t samples = (uint64_t)(bytes - 1) * 8 + (uint64_t)used;
    if (g_tape.index < samples) {
      const uint8_t byte = g_tape.image[g_tape.block + 9 + g_tape.index / 8];
      const int level = (byte >> (7 - g_tape.index % 8)) & 1;
      g_tape.index++;
      SetLevel(t, Cycles(per), level);
      return 1;
    }
    g_tape.sub = 2;
    if (W(p + 2)) return SetPause(t, PauseCycles(W(p + 2))), 1;
  }
  return 0;
}

// The next train of the current block; 0 when the block is finished.
int Generate(Train* t) {
  const uint8_t* b = g_tape.image + g_tape.block;
  const uint8_t* p = b + 1;
  switch (b[0]) {
    case 0x10: case 0x11: case 0x14:
      return DataBlock(b, t);
    case 0x12:
      if (g_tape.sub++) return 0;
      SetPulses(t, W(p + 2), Cycles(W(p)));
      return 1;
    case 0x13:
      if (g_tape.index >= p[0]) return 0;
      SetPulses(t, 1, Cycles(W(p + 1 + 2 * g_tape.index++)));
      return 1;
    case 0x15:
      return DirectRecording(b, t);
    case 0x20:
      if (g_tape.sub++ || W(p) == 0) return 0;
      SetPause(t, PauseCycles(W(p)));
      return 1;
    default:
      return 0;
  }
}

void StartGenerator() {
  g_tape.sub = 0;
  g_tape.index = 0;
  g_tape.bit = 0;
}

// The block that follows the one at `at` in play order: a loop end (0x25) goes back to the
// block after its loop start (0x24) while passes are left, so a loop of n plays its blocks n
// times.  Loops do not nest: a loop start inside a loop begins a new one.  0 at the end.
uint32_t FollowingBlock(uint32_t at) {
  const uint8_t id = g_tape.image[at];
  const uint64_t n = CheckedLength(g_tape.image, g_tape.length, at);
  if (n == 0) return 0;
  const uint32_t next = at + (uint32_t)n;
  if (id == 0x24) {
    const uint32_t count = W(g_tape.image + at + 1);
    g_tape.loop_start = next;
    g_tape.loop_left = count > 1 ? count - 1 : 0;
  } else if (id == 0x25 && g_tape.loop_left > 0) {
    g_tape.loop_left--;
    return g_tape.loop_start;
  }
  return next < g_tape.length ? next : 0;
}

// Moves to the next playable block (from the current one when `from_current`).
void NextPlayable(int from_current) {
  uint32_t at = g_tape.block;
  int first = from_current;
  for (;;) {
    if (!first) {
      at = FollowingBlock(at);
      if (at == 0) {
        g_tape.at_end = 1;
        return;
      }
    }
    first = 0;
    if (at >= g_tape.length) {
      g_tape.at_end = 1;
      return;
    }
    if (Playable(g_tape.image[at])) break;
  }
  g_tape.block = at;
  StartGenerator();
}

// The next non-empty train; 0 at the end of the tape.
int NextTrain() {
  while (!g_tape.at_end) {
    Train t;
    memset(&t, 0, sizeof t);
    if (Generate(&t)) {
      if (BeginTrain(&t)) {
        g_tape.train = t;
        return 1;
      }
      continue;
    }
    NextPlayable(0);
  }
  return 0;
}

void PlayerStep() {
  if (g_tape.at_end) return;
  if (g_tape.train.kind == TRAIN_NONE && !NextTrain()) return;
  if (AdvanceTrain(4)) NextTrain();
}

// ---- the sample reader -------------------------------------------------------------------------

enum { SAMPLE_BUFFER = 32768, KIND_VOC = 1, KIND_WAV = 2 };
const uint32_t WAV_RATE_MIN = 4000, WAV_RATE_MAX = 192000;  // samples per second

struct Sample {
  HostFile file;
  uint32_t length;
  uint8_t buffer[SAMPLE_BUFFER];
  uint32_t fill, position;
  uint32_t read;          // bytes of the file read so far
  int kind;
  uint32_t rate;
  int bits, channels;
  uint64_t step;          // samples per microsecond x 65536
  uint64_t accumulator;
  uint8_t current;
  uint32_t voc_left;      // bytes left in the current VOC block
};

Sample g_sample;

// The next byte of the file; past its end the first buffered byte again.
uint8_t NextByte() {
  if (g_sample.position >= g_sample.fill) {
    const uint32_t left = g_sample.length - g_sample.read;
    const uint32_t n = left < (uint32_t)SAMPLE_BUFFER ? left : (uint32_t)SAMPLE_BUFFER;
    if (n == 0 || !HostReadFile(g_sample.file, g_sample.buffer, n)) {
      g_sample.position = g_sample.fill ? g_sample.fill : 0;
      return g_sample.fill ? g_sample.buffer[0] : 0;
    }
    g_sample.read += n;
    g_sample.fill = n;
    g_sample.position = 0;
  }
  return g_sample.buffer[g_sample.position++];
}

// Passes over n bytes, stopping at the end of the file.
void SkipBytes(uint32_t n) {
  for (uint32_t i = 0; i < n; i++) {
    if (g_sample.read >= g_sample.length && g_sample.position >= g_sample.fill) return;
    NextByte();
  }
}

uint32_t NextWord() {
  const uint32_t lo = NextByte();
  return lo | (uint32_t)NextByte() << 8;
}

int FormatOk() {
  return g_sample.rate > 0 && (g_sample.bits == 8 || g_sample.bits == 16) &&
         (g_sample.channels == 1 || g_sample.channels == 2);
}

// Reads VOC block headers until a sound block begins; 0 at the end of the data.
int VocNextBlock() {
  for (;;) {
    if (g_sample.read >= g_sample.length && g_sample.position >= g_sample.fill) return 0;
    const uint8_t type = NextByte();
    if (type == 0) return 0;
    uint32_t size = NextWord();
    size |= (uint32_t)NextByte() << 16;
    if (type == 1 && size >= 2) {
      const uint8_t tc = NextByte();
      const uint8_t pack = NextByte();
      if (pack != 0) return 0;
      g_sample.rate = 1000000u / (256u - tc);
      g_sample.bits = 8;
      g_sample.channels = 1;
      g_sample.voc_left = size - 2;
    } else if (type == 2) {
      g_sample.voc_left = size;
    } else if (type == 9 && size >= 12) {
      g_sample.rate = NextWord();
      NextWord();
      g_sample.bits = NextByte();
      g_sample.channels = NextByte();
      SkipBytes(6);
      g_sample.voc_left = size - 12;
      if (!FormatOk()) return 0;
    } else {
      SkipBytes(size);
      continue;
    }
    g_sample.step = ((uint64_t)g_sample.rate << 16) / 1000000u;
    if (g_sample.voc_left) return 1;
  }
}

uint8_t RawByte() {
  if (g_sample.kind == KIND_VOC) {
    while (g_sample.voc_left == 0)
      if (!VocNextBlock()) return g_sample.buffer[0];
    g_sample.voc_left--;
  }
  return NextByte();
}

uint8_t NextSample() {
  if (g_sample.bits == 8) {
    const uint32_t left = RawByte();
    if (g_sample.channels == 1) return (uint8_t)left;
    return (uint8_t)((left + RawByte()) / 2);
  }
  uint32_t a = RawByte();
  a |= (uint32_t)RawByte() << 8;
  if (g_sample.channels == 1) return (uint8_t)(a >> 8);
  uint32_t b = RawByte();
  b |= (uint32_t)RawByte() << 8;
  return (uint8_t)((a + b) >> 9);
}

// The header and the block chain in the first n bytes read; a block that reaches past them must
// end within the file's length (a recording's one sound block is far longer than the bytes read).
int VocCheck(const uint8_t* d, uint32_t n, uint32_t length) {
  if (n < 27 || memcmp(d, "Creative Voice File", 19) != 0) return 0;
  const uint32_t header = W(d + 20);
  if (header >= n || (uint32_t)(0x1233 - W(d + 24)) != W(d + 22)) return 0;
  uint32_t at = header;
  for (;;) {
    if (at < n && d[at] == 0) return 1;  // the terminator is the type byte alone
    if (n - at < 4) return 0;
    const uint64_t end = (uint64_t)at + 4 + T(d + at + 1);
    if (end > length) return 0;
    if (end >= n) return 1;
    at = (uint32_t)end;
  }
}

// The RIFF header in the first n bytes read, its size within the file's length (a recording
// is far longer than the bytes read for the check).
int WavCheck(const uint8_t* d, uint32_t n, uint32_t length) {
  return n > 11 && memcmp(d, "RIFF", 4) == 0 && (uint64_t)length >= (uint64_t)D(d + 4) + 8 &&
         memcmp(d + 8, "WAVE", 4) == 0;
}

}  // namespace

// ---- the player's interface ----------------------------------------------------------------------

void TapeBuildBitTable(void) {
  for (int b = 0; b < 256; b++) {
    uint16_t p = 0;
    for (int i = 0; i < 8; i++)
      if (b & (1 << i)) p |= (uint16_t)(3u << (2 * i));
    g_bits[b] = p;
  }
}

uint16_t TapeBitPattern(uint8_t byte) { return g_bits[byte]; }

int TapeValidate(const uint8_t* data, uint32_t length) {
  if (!data || length <= 10 || memcmp(data, kSignature, 8) != 0) return 0;
  uint32_t at = 10;
  while (at < length) {
    const uint64_t n = CheckedLength(data, length, at);
    if (n == 0) return 0;
    at += (uint32_t)n;
  }
  return 1;
}

void TapeRemove(void) {
  if (g_tape.owned) FreeIfNotNull(g_tape.image);
  memset(&g_tape, 0, sizeof g_tape);
}

void TapeRewind(void) {
  g_tape.at_end = 0;
  if (!g_tape.image) return;
  g_tape.level = g_tape.polarity = 0;
  g_tape.train.kind = TRAIN_NONE;
  g_tape.carry = 0;
  g_tape.loop_start = g_tape.loop_left = 0;
  g_tape.block = 10;
  NextPlayable(1);
}

int TapeLoad(const char* path) {
  uint8_t* data = nullptr;
  uint32_t length = 0;
  int owned = 0;
  if (!HostLoadFile(path, &data, &length, &owned)) return 0;
  if (!TapeValidate(data, length)) {
    if (owned) FreeIfNotNull(data);
    return 0;
  }
  TapeRemove();
  g_tape.image = data;
  g_tape.length = length;
  g_tape.owned = owned;
  TapeRewind();
  SetTapeSource(1);
  return 1;
}

int TapeAtEnd(void) { return g_tape.at_end; }

int TapeReadBit(uint32_t cycles) {
  g_tape.level = 1;
  if (!g_tape.image || g_tape.at_end || cycles < 4) return 1;
  for (uint32_t k = cycles / 4; k > 0 && !g_tape.at_end; k--) PlayerStep();
  return g_tape.level;
}

// ---- the sample reader's interface ------------------------------------------------------------

void CloseTapeSample(void) {
  HostCloseFile(g_sample.file);
  memset(&g_sample, 0, sizeof g_sample);
}

int OpenTapeSample(const char* path) {
  CloseTapeSample();
  HostFile f = HostOpenFile(path, HOST_FILE_READ);
  if (!f) return 0;
  const uint32_t length = HostFileLength(f);
  uint8_t head[SAMPLE_BUFFER];
  const uint32_t n = length < (uint32_t)SAMPLE_BUFFER ? length : (uint32_t)SAMPLE_BUFFER;
  // The checks read the start of the file (a VOC's block chain is walked within it).
  if (n == 0 || !HostReadFile(f, head, n)) {
    HostCloseFile(f);
    return 0;
  }
  HostCloseFile(f);
  int kind = 0;
  if (VocCheck(head, n, length))
    kind = KIND_VOC;
  else if (WavCheck(head, n, length))
    kind = KIND_WAV;
  if (!kind) return 0;
  g_sample.file = HostOpenFile(path, HOST_FILE_READ);
  if (!g_sample.file) return 0;
  g_sample.length = length;
  g_sample.kind = kind;
  if (kind == KIND_VOC) {
    SkipBytes(W(head + 20));
    if (!VocNextBlock()) {
      CloseTapeSample();
      return 0;
    }
  } else {
    SkipBytes(12);
    uint8_t chunk[8];
    for (int i = 0; i < 8; i++) chunk[i] = NextByte();
    const uint32_t fmt_size = D(chunk + 4);
    if (memcmp(chunk, "fmt ", 4) != 0 || fmt_size < 16) {
      CloseTapeSample();
      return 0;
    }
    uint8_t fmt[16];
    for (int i = 0; i < 16; i++) fmt[i] = NextByte();
    SkipBytes(fmt_size - 16);
    SkipBytes(8);  // the next chunk's header: its contents are the samples, whatever its name
    g_sample.channels = (int)W(fmt + 2);
    g_sample.rate = D(fmt + 4);
    g_sample.bits = (int)W(fmt + 14);
    // A rate outside what recordings use is a damaged header: each read would process
    // thousands of samples per emulated microsecond.
    if (W(fmt) != 1 || !FormatOk() || g_sample.rate < WAV_RATE_MIN ||
        g_sample.rate > WAV_RATE_MAX) {
      CloseTapeSample();
      return 0;
    }
    g_sample.step = ((uint64_t)g_sample.rate << 16) / 1000000u;
  }
  SetTapeSource(0);
  return 1;
}

int SampleTapeReadBit(uint32_t previous, uint32_t now) {
  if (!g_sample.file) return 1;
  g_sample.accumulator += (uint64_t)(now - previous) * g_sample.step;
  for (uint64_t k = g_sample.accumulator >> 16; k > 0; k--) g_sample.current = NextSample();
  g_sample.accumulator &= 0xFFFF;
  return g_sample.current < 128 ? 1 : 0;
}
