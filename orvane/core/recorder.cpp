// The WAV and YM recorders of the Orvane core.  The WAV recorder appends the exact bytes that
// the sound module hands to the host to the recording's scratch file and, when stopped, writes
// the target: a 46-byte header (an 18-byte format chunk), the bytes copied in 32 KB blocks and
// pad bytes of 0x80 to a multiple of four.  The YM recorder keeps a shadow of the sound chip's
// registers 0-13, taken from the chip when a recording starts, appends one 14-byte record per
// frame to its scratch file (register 13 as 255 in frames that did not write it, so a player
// restarts the envelope only where the program did; the first frame carries it) and, when
// finished, de-interleaves the records into a YM3 or YM5 file.  Each recording gets a new
// scratch file from the host (HostMakeScratchFile), removed once its target is written.  A
// target is written as a fresh file that replaces an older one only when whole; a scratch file
// that stopped taking bytes cuts the recording short there.  A recording whose target could not
// be written is kept with its scratch file (a later recording does not touch it) until it is
// saved to another target or discarded.  Stopping answers which of these happened.
// Everything goes through the host's file functions; nothing here shows a message.
#include "recorder.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "orvane_host.h"
#include "psg.h"

namespace {

enum { YM_REGISTERS = 14, WAV_HEADER_BYTES = 46, WAV_COPY_BLOCK = 0x8000 };

char* Copy(const char* text) {
  if (!text) return nullptr;
  const size_t n = strlen(text) + 1;
  char* c = static_cast<char*>(malloc(n));
  if (c) memcpy(c, text, n);
  return c;
}

void Replace(char** field, const char* text) {
  free(*field);
  *field = Copy(text);
}

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}
void Big16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void Big32(std::vector<uint8_t>& out, uint32_t v) {
  Big16(out, v >> 16);
  Big16(out, v & 0xFFFF);
}
void Text(std::vector<uint8_t>& out, const char* text) {
  if (text) out.insert(out.end(), text, text + strlen(text));
  out.push_back(0);
}

// ---- Recordings and their scratch files ----------------------------------------------------

// One recording: its scratch file ("" when none could be made), its target (owned copy), whether
// the scratch file stopped taking bytes, and what its target's header needs (the WAV format at
// the stop, the YM version).
struct Take {
  char scratch[HOST_SCRATCH_NAME];
  char* target;
  int cut;
  int channels, rate, bits;
  int version;
};

// A recorder's running (or last) recording with its open scratch file, and the recording kept
// after a stop that could not write its target.
struct Takes {
  Take current;
  HostFile file;  // open while recording
  Take kept;
  int has_kept;
};

void ForgetTake(Take* t) {
  Replace(&t->target, nullptr);
  *t = Take{};
}

// A new recording to target: one still running is dropped with its scratch file (a kept one
// stays as it is); a scratch file of its own is made and opened.  The open file, or null.
HostFile BeginTake(Takes* r, const char* target) {
  if (r->file) {
    HostCloseFile(r->file);
    HostRemoveFile(r->current.scratch);
  }
  r->file = nullptr;
  ForgetTake(&r->current);
  r->current.target = Copy(target);
  if (!r->current.target) return nullptr;
  if (!HostMakeScratchFile(r->current.scratch, sizeof r->current.scratch)) {
    r->current.scratch[0] = 0;
    return nullptr;
  }
  r->file = HostOpenFile(r->current.scratch, HOST_FILE_WRITE);
  if (!r->file) {
    HostRemoveFile(r->current.scratch);
    r->current.scratch[0] = 0;
  }
  return r->file;
}

int StopResult(int written, int cut) {
  if (!written) return RECORDING_NOT_SAVED;
  return cut ? RECORDING_CUT_SHORT : RECORDING_SAVED;
}

// The end of the running recording, whose target was written whole or not: a written one's
// scratch file goes; one not written is kept (an earlier kept recording is forgotten, but its
// scratch file is left where it is).
int EndTake(Takes* r, int written) {
  const int result = StopResult(written, r->current.cut);
  if (result != RECORDING_NOT_SAVED) {
    HostRemoveFile(r->current.scratch);
    return result;
  }
  ForgetTake(&r->kept);
  r->kept = r->current;  // the target's copy moves with it
  r->current = Take{};
  r->has_kept = 1;
  return result;
}

int SaveKeptTake(Takes* r, const char* target, int (*write)(const Take&, const char*)) {
  if (!r->has_kept || !target || !*target) return RECORDING_NONE;
  const int written = write(r->kept, target);
  const int result = StopResult(written, r->kept.cut);
  if (written) {
    HostRemoveFile(r->kept.scratch);
    ForgetTake(&r->kept);
    r->has_kept = 0;
  }
  return result;
}

void DiscardKeptTake(Takes* r) {
  if (!r->has_kept) return;
  HostRemoveFile(r->kept.scratch);
  ForgetTake(&r->kept);
  r->has_kept = 0;
}

// Forgets every recording without deleting a kept one's scratch file.
void FreeTakes(Takes* r) {
  ForgetTake(&r->current);
  ForgetTake(&r->kept);
  r->has_kept = 0;
}

// ---- WAV ---------------------------------------------------------------------------------

struct WavRecorder {
  Takes takes;
  int channels, rate, bits;  // the format set now
};

WavRecorder g_wav = {};

// 1 when the target was written whole; 0 (an older target kept as it was) otherwise.
int WriteWavTarget(const Take& take, const char* target) {
  HostFile in = HostOpenFile(take.scratch, HOST_FILE_READ);
  if (!in) return 0;
  const uint32_t length = HostFileLength(in);
  // A recording made without host sound has no format of its own: the nominal one.
  int channels = take.channels, rate = take.rate, bits = take.bits;
  if (channels <= 0 || rate <= 0 || bits <= 0) channels = 2, rate = 22050, bits = 8;
  const uint32_t pad = (4 - length % 4) % 4;
  const uint32_t align = static_cast<uint32_t>(channels * (bits / 8));
  uint8_t h[WAV_HEADER_BYTES];
  memcpy(h, "RIFF", 4);
  Put32(h + 4, length + pad + 38);
  memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 18);
  Put16(h + 20, 1);
  Put16(h + 22, static_cast<uint32_t>(channels));
  Put32(h + 24, static_cast<uint32_t>(rate));
  Put32(h + 28, static_cast<uint32_t>(rate) * align);
  Put16(h + 32, align);
  Put16(h + 34, static_cast<uint32_t>(bits));
  Put16(h + 36, 0);
  memcpy(h + 38, "data", 4);
  Put32(h + 42, length + pad);
  std::vector<uint8_t> block(WAV_COPY_BLOCK);
  HostFile out = HostOpenFile(target, HOST_FILE_REPLACE);
  if (!out) {
    HostCloseFile(in);
    return 0;
  }
  int ok = HostWriteFile(out, h, sizeof h);
  for (uint32_t done = 0; ok && done < length;) {
    // The last block is only what is left of the file: the host reads all or nothing.
    const uint32_t block_size = WAV_COPY_BLOCK;
    const uint32_t n = length - done < block_size ? length - done : block_size;
    ok = HostReadFile(in, block.data(), n) && HostWriteFile(out, block.data(), n);
    done += n;
  }
  const uint8_t pads[3] = {0x80, 0x80, 0x80};
  if (ok && pad) ok = HostWriteFile(out, pads, pad);
  HostCloseFile(in);
  if (!ok) {
    HostDiscardFile(out);
    return 0;
  }
  return HostCloseFile(out);
}

// ---- YM ----------------------------------------------------------------------------------

struct YmShadow {
  uint8_t previous, current, written, changed;
};

struct YmRecorder {
  Takes takes;
  char* song_name;
  char* author;
  char* comment;
  YmShadow regs[YM_REGISTERS];
};

YmRecorder g_ym = {};

void ClearShadows() { memset(g_ym.regs, 0, sizeof g_ym.regs); }

// A recording starts from the sound chip's registers as they are (a tune already playing keeps
// its tones and volumes); the first frame also carries register 13, the envelope's shape.
void ShadowsFromChip() {
  ClearShadows();
  for (int r = 0; r < YM_REGISTERS; r++)
    g_ym.regs[r].previous = g_ym.regs[r].current = PsgGetRegister(r);
  g_ym.regs[13].written = 1;
}

// The scratch file's bytes in a new buffer (freed with free; null when the file is empty);
// 0 when it cannot be read.  Read here rather than with HostLoadFile: a recording has no size
// limit.
int ReadScratch(const char* scratch, uint8_t** data, uint32_t* length) {
  *data = nullptr;
  *length = 0;
  HostFile in = HostOpenFile(scratch, HOST_FILE_READ);
  if (!in) return 0;
  const uint32_t n = HostFileLength(in);
  uint8_t* bytes = n ? static_cast<uint8_t*>(malloc(n)) : nullptr;
  const int ok = n == 0 || (bytes && HostReadFile(in, bytes, n));
  HostCloseFile(in);
  if (!ok) {
    free(bytes);
    return 0;
  }
  *data = bytes;
  *length = n;
  return 1;
}

void SetText(char** field, const char* text) {
  if (!text) return;
  if (!*text) {
    free(*field);
    *field = nullptr;
    return;
  }
  Replace(field, text);
}

// 1 when the target was written whole; 0 (an older target kept as it was) otherwise.
int WriteYmTarget(const Take& take, const char* target) {
  uint32_t length = 0;
  uint8_t* data = nullptr;
  if (!ReadScratch(take.scratch, &data, &length)) return 0;
  const uint32_t frames = length / YM_REGISTERS;
  std::vector<uint8_t> out;
  if (take.version == 3) {
    const char* id = "YM3!";
    out.insert(out.end(), id, id + 4);
  } else {
    const char* id = "YM5!LeOnArD!";
    out.insert(out.end(), id, id + 12);
    Big32(out, frames);
    Big32(out, 1);        // interleaved streams
    Big16(out, 0);        // digital drums
    Big32(out, 1000000);  // chip clock
    Big16(out, 50);       // frame rate
    Big32(out, 0);        // loop frame
    Big16(out, 0);        // extra data
    Text(out, g_ym.song_name);
    Text(out, g_ym.author);
    Text(out, g_ym.comment);
  }
  for (int r = 0; r < YM_REGISTERS; r++)
    for (uint32_t f = 0; f < frames; f++) out.push_back(data[f * YM_REGISTERS + r]);
  if (take.version != 3) {
    out.insert(out.end(), static_cast<size_t>(frames) * 2, 0);
    const char* end = "End!";
    out.insert(out.end(), end, end + 4);
  }
  free(data);
  return HostSaveFile(target, out.data(), static_cast<uint32_t>(out.size()));
}

}  // namespace

// ---- WAV ---------------------------------------------------------------------------------

void WavRecorderInit(void) {
  WavRecorderFree();
  g_wav.channels = g_wav.rate = g_wav.bits = 0;
}

void WavSetFormat(int channels, int rate, int bits) {
  g_wav.channels = channels;
  g_wav.rate = rate;
  g_wav.bits = bits;
}

// A recording already running is dropped: its handle is closed and its scratch file removed.
void* WavRecordStart(const char* target) { return BeginTake(&g_wav.takes, target); }

void WavRecordWrite(const void* bytes, uint32_t length) {
  Takes& r = g_wav.takes;
  if (r.file && !r.current.cut && length && !HostWriteFile(r.file, bytes, length))
    r.current.cut = 1;
}

int WavRecordStop(void) {
  Takes& r = g_wav.takes;
  if (!r.file) return RECORDING_NONE;
  // The close writes the last buffered bytes: a failure there cuts the recording too.
  if (!HostCloseFile(r.file)) r.current.cut = 1;
  r.file = nullptr;
  r.current.channels = g_wav.channels;
  r.current.rate = g_wav.rate;
  r.current.bits = g_wav.bits;
  return EndTake(&r, WriteWavTarget(r.current, r.current.target));
}

int IsWavRecording(void) { return g_wav.takes.file != nullptr; }

const char* WavKeptRecording(void) {
  return g_wav.takes.has_kept ? g_wav.takes.kept.scratch : nullptr;
}

int WavSaveKeptRecording(const char* target) {
  return SaveKeptTake(&g_wav.takes, target, WriteWavTarget);
}

void WavDiscardKeptRecording(void) { DiscardKeptTake(&g_wav.takes); }

void WavRecorderFree(void) {
  WavRecordStop();
  FreeTakes(&g_wav.takes);
}

// ---- YM ----------------------------------------------------------------------------------

void YmRecorderInit(void) {
  YmRecorderFree();
  ClearShadows();
  g_ym.song_name = Copy("Untitled");
  g_ym.author = Copy("Unknown");
}

// Without a scratch file there is no recording, and the target is forgotten.
void YmRecordStart(const char* target, int version) {
  if (!BeginTake(&g_ym.takes, target)) ForgetTake(&g_ym.takes.current);
  g_ym.takes.current.version = version == 3 ? 3 : 5;
  ShadowsFromChip();
}

void YmNoteRegisterWrite(int reg, uint8_t value) {
  // The recording holds registers 0-13 only (14 and 15 are the chip's ports).
  if (reg < 0 || reg >= YM_REGISTERS) return;
  YmShadow& s = g_ym.regs[reg];
  s.previous = s.current;
  if (value != s.current) s.changed = 1;
  s.current = value;
  s.written = 1;
}

void YmRecordFrame(void) {
  Takes& r = g_ym.takes;
  if (!r.file) return;
  uint8_t record[YM_REGISTERS];
  for (int r = 0; r < 13; r++) record[r] = g_ym.regs[r].current;
  record[13] = g_ym.regs[13].written ? g_ym.regs[13].current : 255;
  if (!r.current.cut && !HostWriteFile(r.file, record, sizeof record)) r.current.cut = 1;
  for (YmShadow& s : g_ym.regs) s.written = 0;
}

int YmRecordFinish(void) {
  Takes& r = g_ym.takes;
  if (!r.file) return RECORDING_NONE;
  if (!HostCloseFile(r.file)) r.current.cut = 1;
  r.file = nullptr;
  return EndTake(&r, WriteYmTarget(r.current, r.current.target));
}

int IsYmRecording(void) { return g_ym.takes.file != nullptr; }

const char* YmKeptRecording(void) {
  return g_ym.takes.has_kept ? g_ym.takes.kept.scratch : nullptr;
}

int YmSaveKeptRecording(const char* target) {
  return SaveKeptTake(&g_ym.takes, target, WriteYmTarget);
}

void YmDiscardKeptRecording(void) { DiscardKeptTake(&g_ym.takes); }

void YmSetSongName(const char* text) { SetText(&g_ym.song_name, text); }
void YmSetAuthor(const char* text) { SetText(&g_ym.author, text); }
void YmSetComment(const char* text) { SetText(&g_ym.comment, text); }
const char* YmGetSongName(void) { return g_ym.song_name; }
const char* YmGetAuthor(void) { return g_ym.author; }
const char* YmGetComment(void) { return g_ym.comment; }

void YmRecorderFree(void) {
  YmRecordFinish();
  FreeTakes(&g_ym.takes);
  Replace(&g_ym.song_name, nullptr);
  Replace(&g_ym.author, nullptr);
  Replace(&g_ym.comment, nullptr);
}
