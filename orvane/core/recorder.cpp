// The WAV and YM recorders of the Orvane core.  The WAV recorder appends the exact bytes that
// the sound module hands to the host to "wavout.tmp" and, when stopped, writes the target: a
// 46-byte header (an 18-byte format chunk), the bytes copied in 32 KB blocks and pad bytes of
// 0x80 to a multiple of four.  The YM recorder keeps a shadow of the sound chip's registers
// 0-13, taken from the chip when a recording starts, appends one 14-byte record per frame to
// "ymout.tmp" (register 13 as 255 in frames that did not write it, so a player restarts the
// envelope only where the program did; the first frame carries it) and,
// when finished, de-interleaves the records into a YM3 or YM5 file.  A target is written as a
// fresh file that replaces an older one only when whole; a temporary file that stopped taking
// bytes cuts the recording short there.  Stopping answers which of these happened.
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

// ---- WAV ---------------------------------------------------------------------------------

struct WavRecorder {
  char* temporary;
  char* target;
  HostFile file;  // open while recording
  int cut;        // a write to the temporary file failed: nothing more is appended
  int channels, rate, bits;
};

WavRecorder g_wav = {};

// 1 when the target was written whole; 0 (an older target kept as it was) otherwise.
int WriteWavTarget() {
  HostFile in = HostOpenFile(g_wav.temporary, HOST_FILE_READ);
  if (!in) return 0;
  const uint32_t length = HostFileLength(in);
  // A recording made without host sound has no format of its own: the nominal one.
  int channels = g_wav.channels, rate = g_wav.rate, bits = g_wav.bits;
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
  HostFile out = HostOpenFile(g_wav.target, HOST_FILE_REPLACE);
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

int StopResult(int written, int cut) {
  if (!written) return RECORDING_NOT_SAVED;
  return cut ? RECORDING_CUT_SHORT : RECORDING_SAVED;
}

// ---- YM ----------------------------------------------------------------------------------

struct YmShadow {
  uint8_t previous, current, written, changed;
};

struct YmRecorder {
  char* temporary;
  char* target;
  HostFile file;
  int recording;
  int cut;  // a frame could not be appended to the temporary file: none is from then on
  int version;  // 3 or 5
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

// The temporary file's bytes in a new buffer (freed with free; null when the file is empty);
// 0 when it cannot be read.  Read here rather than with HostLoadFile: a recording has no size
// limit.
int ReadTemporary(uint8_t** data, uint32_t* length) {
  *data = nullptr;
  *length = 0;
  HostFile in = HostOpenFile(g_ym.temporary, HOST_FILE_READ);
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
int WriteYmTarget() {
  uint32_t length = 0;
  uint8_t* data = nullptr;
  if (!ReadTemporary(&data, &length)) return 0;
  const uint32_t frames = length / YM_REGISTERS;
  std::vector<uint8_t> out;
  if (g_ym.version == 3) {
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
  if (g_ym.version != 3) {
    out.insert(out.end(), static_cast<size_t>(frames) * 2, 0);
    const char* end = "End!";
    out.insert(out.end(), end, end + 4);
  }
  free(data);
  return HostSaveFile(g_ym.target, out.data(), static_cast<uint32_t>(out.size()));
}

}  // namespace

// ---- WAV ---------------------------------------------------------------------------------

void WavRecorderInit(const char* temporary_name) {
  WavRecorderFree();
  g_wav.temporary = Copy(temporary_name);
  g_wav.channels = g_wav.rate = g_wav.bits = 0;
}

void WavSetFormat(int channels, int rate, int bits) {
  g_wav.channels = channels;
  g_wav.rate = rate;
  g_wav.bits = bits;
}

void* WavRecordStart(const char* target) {
  // A recording already running is dropped: its handle is closed before the file is made anew.
  if (g_wav.file) HostCloseFile(g_wav.file);
  g_wav.file = nullptr;
  g_wav.cut = 0;
  Replace(&g_wav.target, target);
  if (g_wav.temporary && g_wav.target) g_wav.file = HostOpenFile(g_wav.temporary, HOST_FILE_WRITE);
  return g_wav.file;
}

void WavRecordWrite(const void* bytes, uint32_t length) {
  if (g_wav.file && !g_wav.cut && length && !HostWriteFile(g_wav.file, bytes, length))
    g_wav.cut = 1;
}

int WavRecordStop(void) {
  if (!g_wav.file) return RECORDING_NONE;
  // The close writes the last buffered bytes: a failure there cuts the recording too.
  if (!HostCloseFile(g_wav.file)) g_wav.cut = 1;
  g_wav.file = nullptr;
  return StopResult(WriteWavTarget(), g_wav.cut);
}

int IsWavRecording(void) { return g_wav.file != nullptr; }

void WavRecorderFree(void) {
  WavRecordStop();
  Replace(&g_wav.temporary, nullptr);
  Replace(&g_wav.target, nullptr);
}

// ---- YM ----------------------------------------------------------------------------------

void YmRecorderInit(const char* temporary_name) {
  YmRecorderFree();
  g_ym.temporary = Copy(temporary_name);
  ClearShadows();
  g_ym.version = 5;
  g_ym.song_name = Copy("Untitled");
  g_ym.author = Copy("Unknown");
}

void YmRecordStart(const char* target, int version) {
  if (g_ym.file) HostCloseFile(g_ym.file);
  g_ym.file = nullptr;
  g_ym.recording = 0;
  g_ym.cut = 0;
  g_ym.version = version == 3 ? 3 : 5;
  Replace(&g_ym.target, target);
  if (g_ym.temporary && g_ym.target) g_ym.file = HostOpenFile(g_ym.temporary, HOST_FILE_WRITE);
  if (g_ym.file)
    g_ym.recording = 1;
  else
    Replace(&g_ym.target, nullptr);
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
  if (!g_ym.recording) return;
  uint8_t record[YM_REGISTERS];
  for (int r = 0; r < 13; r++) record[r] = g_ym.regs[r].current;
  record[13] = g_ym.regs[13].written ? g_ym.regs[13].current : 255;
  if (!g_ym.cut && !HostWriteFile(g_ym.file, record, sizeof record)) g_ym.cut = 1;
  for (YmShadow& s : g_ym.regs) s.written = 0;
}

int YmRecordFinish(void) {
  if (!g_ym.recording) return RECORDING_NONE;
  g_ym.recording = 0;
  if (!HostCloseFile(g_ym.file)) g_ym.cut = 1;
  g_ym.file = nullptr;
  return StopResult(WriteYmTarget(), g_ym.cut);
}

int IsYmRecording(void) { return g_ym.recording; }

void YmSetSongName(const char* text) { SetText(&g_ym.song_name, text); }
void YmSetAuthor(const char* text) { SetText(&g_ym.author, text); }
void YmSetComment(const char* text) { SetText(&g_ym.comment, text); }
const char* YmGetSongName(void) { return g_ym.song_name; }
const char* YmGetAuthor(void) { return g_ym.author; }
const char* YmGetComment(void) { return g_ym.comment; }

void YmRecorderFree(void) {
  YmRecordFinish();
  Replace(&g_ym.temporary, nullptr);
  Replace(&g_ym.target, nullptr);
  Replace(&g_ym.song_name, nullptr);
  Replace(&g_ym.author, nullptr);
  Replace(&g_ym.comment, nullptr);
}
