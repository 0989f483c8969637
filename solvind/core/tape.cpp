// Solvind32's tape deck: the player of a tape image held as a list of TZX blocks, which makes
// the cassette input level (PPI port B bit 7) while the motor runs and PLAY is pressed, and
// the two readers that fill the image, CDT/TZX files and VOC samples (the latter turned into
// one direct-recording block).  The Z80 loop counts the player's timer down (tape_timer); the
// machine reads the level (tape_level); emulator_main and the drivers insert and eject.
// Every block length comes from the file: a block is used only when its fixed header and its
// body lie inside the image.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media.h"
#include "solvind.h"

namespace solvind {

namespace {

enum State { PILOT = 1, PULSES = 2, DATA = 3, DIRECT = 4, PAUSE = 5, STOPPED = 6 };

// The player, one record.  Offsets are into the image.
struct tape_state {
  uint8_t* image;
  size_t size;
  size_t block;       // the current block's ID byte
  size_t block_size;  // its whole size, ID included
  int state;
  int level;          // 0 or 0x80
  long long timer;    // Z80 cycles until the next level event
  long long pulse;    // length of the current pulse
  long long count;    // pilot pulses, or the pulses left of the current bit
  // Pulse lists: 16-bit lengths in T-states.
  const uint8_t* list;
  int list_left;
  // Data bits.
  size_t data;        // the next byte
  int byte;           // the current byte, shifted left as bits are used
  int bits_in_byte;
  long long bits;     // bits left in the block
  long long zero, one;
  // Pauses: the second event's length, and whether it is still to come.
  long long pause_rest;
  bool pause_second;
};

tape_state Tape = {nullptr, 0, 0, 0, STOPPED, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, false};

// The standard block's two sync pulses, in T-states as a block would hold them.
const uint8_t kStandardSync[4] = {667 & 0xFF, 667 >> 8, 735 & 0xFF, 735 >> 8};

// T-states of a 3.5 MHz clock to cycles of the 4 MHz Z80.
long long cycles(unsigned t_states) { return (static_cast<long long>(t_states) * 74898) >> 16; }

unsigned get16(const uint8_t* p) { return p[0] | p[1] << 8; }
unsigned get24(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16; }
unsigned long get32(const uint8_t* p) { return get24(p) | static_cast<unsigned long>(p[3]) << 24; }

// The whole size of the block at `at` (ID included), or 0 when its fixed header or its body
// runs past `size`.  fixed: the bytes before the variable part; variable: its length.
size_t block_size_in(const uint8_t* image, size_t size, size_t at) {
  if (at >= size) return 0;
  const uint8_t* b = image + at;
  const size_t room = size - at;
  auto need = [room](size_t fixed) { return fixed <= room; };
  unsigned long long whole;
  switch (b[0]) {
    case 0x10:
      if (!need(5)) return 0;
      whole = 5ull + get16(b + 3);
      break;
    case 0x11:
      if (!need(19)) return 0;
      whole = 19ull + get24(b + 16);
      break;
    case 0x12: whole = 5; break;
    case 0x13:
      if (!need(2)) return 0;
      whole = 2ull + 2ull * b[1];
      break;
    case 0x14:
      if (!need(11)) return 0;
      whole = 11ull + get24(b + 8);
      break;
    case 0x15:
      if (!need(9)) return 0;
      whole = 9ull + get24(b + 6);
      break;
    case 0x20: whole = 3; break;
    case 0x21:
    case 0x30:
      if (!need(2)) return 0;
      whole = 2ull + b[1];
      break;
    case 0x22: whole = 1; break;
    case 0x31:
      if (!need(3)) return 0;
      whole = 3ull + b[2];
      break;
    case 0x32:
      if (!need(3)) return 0;
      whole = 3ull + get16(b + 1);
      break;
    case 0x33:
      if (!need(2)) return 0;
      whole = 2ull + 3ull * b[1];
      break;
    case 0x34: whole = 9; break;
    case 0x35:
      if (!need(21)) return 0;
      whole = 21ull + get32(b + 17);
      break;
    case 0x40:
      if (!need(5)) return 0;
      whole = 5ull + get24(b + 2);
      break;
    case 0x5A: whole = 10; break;
    default:
      if (!need(5)) return 0;
      whole = 5ull + get32(b + 1);
      break;
  }
  return whole <= room ? static_cast<size_t>(whole) : 0;
}

// A pause: its first event, after a millisecond, takes the level low.  Until then the level
// stays as the last flip left it, for that flip is the edge ending the last pulse (a loader
// that times the last bit of a block waits for it); after a direct recording it is low at once.
void start_pause(unsigned ms) {
  if (Tape.state == DIRECT) Tape.level = 0;
  Tape.state = PAUSE;
  Tape.timer += 4000;
  Tape.pause_rest = (static_cast<long long>(ms) - 1) * 4000;
  Tape.pause_second = true;
}

// The next bit of a data block: bit 7 of the current byte picks the pulse length.
void tape_next_data_bit(void) {
  if (Tape.bits_in_byte == 0) {
    Tape.byte = Tape.data < Tape.size ? Tape.image[Tape.data] : 0;
    ++Tape.data;
    Tape.bits_in_byte = 8;
  }
  Tape.pulse = (Tape.byte & 0x80) ? Tape.one : Tape.zero;
  Tape.byte = (Tape.byte << 1) & 0xFF;
  --Tape.bits_in_byte;
  --Tape.bits;
  Tape.count = 2;
}

// The next sample of a direct recording: the level is the bit.
void tape_next_direct_bit(void) {
  if (Tape.bits_in_byte == 0) {
    Tape.byte = Tape.data < Tape.size ? Tape.image[Tape.data] : 0;
    ++Tape.data;
    Tape.bits_in_byte = 8;
  }
  Tape.level = Tape.byte & 0x80;
  Tape.byte = (Tape.byte << 1) & 0xFF;
  --Tape.bits_in_byte;
  --Tape.bits;
}

// The next length of a pulse list.
void voc_next_sample(void) {
  Tape.pulse = cycles(get16(Tape.list));
  Tape.list += 2;
  --Tape.list_left;
}

void tape_flip_level(void) { Tape.level ^= 0x80; }

// Data of a block: bits, the pulse lengths, the bytes at `at`.
void start_data(size_t at, long long bits, long long zero, long long one) {
  Tape.state = DATA;
  Tape.data = at;
  Tape.bits_in_byte = 0;
  Tape.bits = bits;
  Tape.zero = zero;
  Tape.one = one;
}

// Bits of a block whose last byte uses `used` bits (0 counts as 8, as files hold it).
long long bits_of(unsigned long bytes, unsigned used) {
  if (bytes == 0) return 0;
  if (used == 0 || used > 8) used = 8;
  return static_cast<long long>(bytes) * 8 - 8 + used;
}

bool tape_start_block(void);

// Past the current block to the next that plays; at the end PLAY is released and the player
// stops.
void tape_next_block(void) {
  Tape.block += Tape.block_size;
  if (!tape_start_block()) {
    Tape.state = STOPPED;
    solvind_config.tape_play_button = 0;
  }
}

// After a data block's last bit: its pause, or the next block.
void end_of_data(unsigned pause_ms) {
  if (pause_ms) start_pause(pause_ms);
  else tape_next_block();
}

// Sets up the block at the current pointer, stepping over those that do not play; false when
// no playable block is left.
bool tape_start_block(void) {
  while (Tape.image && Tape.block < Tape.size) {
    const size_t size = block_size_in(Tape.image, Tape.size, Tape.block);
    if (!size) return false;  // a block running past the image ends the tape
    Tape.block_size = size;
    const uint8_t* b = Tape.image + Tape.block;
    switch (b[0]) {
      case 0x10:
        Tape.state = PILOT;
        Tape.pulse = 2477;
        Tape.count = 3220;
        Tape.timer += Tape.pulse;
        return true;
      case 0x11:
        if (get16(b + 11) == 0) break;  // no pilot pulses: nothing to count down
        Tape.state = PILOT;
        Tape.pulse = cycles(get16(b + 1));
        Tape.count = get16(b + 11);
        Tape.timer += Tape.pulse;
        return true;
      case 0x12:
        if (get16(b + 3) == 0) break;
        Tape.state = PILOT;
        Tape.pulse = cycles(get16(b + 1));
        Tape.count = get16(b + 3);
        Tape.timer += Tape.pulse;
        return true;
      case 0x13:
        if (b[1] == 0) break;
        Tape.state = PULSES;
        Tape.list = b + 2;
        Tape.list_left = b[1];
        voc_next_sample();
        Tape.timer += Tape.pulse;
        return true;
      case 0x14: {
        const long long bits = bits_of(get24(b + 8), b[5]);
        if (bits <= 0) break;
        start_data(Tape.block + 11, bits, cycles(get16(b + 1)), cycles(get16(b + 3)));
        tape_next_data_bit();
        Tape.timer += Tape.pulse;
        return true;
      }
      case 0x15: {
        const long long bits = bits_of(get24(b + 6), b[5]);
        if (bits <= 0) break;
        Tape.state = DIRECT;
        Tape.data = Tape.block + 9;
        Tape.bits_in_byte = 0;
        Tape.bits = bits;
        Tape.pulse = cycles(get16(b + 1));
        tape_next_direct_bit();
        Tape.timer += Tape.pulse;
        return true;
      }
      case 0x20:
        if (get16(b + 1) == 0) break;
        start_pause(get16(b + 1));
        return true;
      default:
        break;
    }
    Tape.block += size;
  }
  return false;
}

}  // namespace

// One level event, by state.
void tape_update_level(void) {
  const uint8_t* b = Tape.image ? Tape.image + Tape.block : nullptr;
  switch (Tape.state) {
    case PILOT:
      tape_flip_level();
      if (--Tape.count > 0) break;
      if (b[0] == 0x10) {
        Tape.state = PULSES;
        Tape.list = kStandardSync;
        Tape.list_left = 2;
        voc_next_sample();
      } else if (b[0] == 0x11) {
        Tape.state = PULSES;
        Tape.list = b + 3;
        Tape.list_left = 2;
        voc_next_sample();
      } else {
        tape_next_block();
        return;
      }
      break;
    case PULSES:
      tape_flip_level();
      if (Tape.list_left > 0) {
        voc_next_sample();
        break;
      }
      if (b[0] == 0x10) {
        start_data(Tape.block + 5, static_cast<long long>(get16(b + 3)) * 8, 977, 1954);
      } else if (b[0] == 0x11) {
        start_data(Tape.block + 19, bits_of(get24(b + 16), b[13]), cycles(get16(b + 7)), cycles(get16(b + 9)));
      } else {
        tape_next_block();
        return;
      }
      if (Tape.bits <= 0) {
        end_of_data(b[0] == 0x10 ? get16(b + 1) : get16(b + 14));
        return;
      }
      tape_next_data_bit();
      break;
    case DATA:
      tape_flip_level();
      if (--Tape.count > 0) break;
      if (Tape.bits > 0) {
        tape_next_data_bit();
        break;
      }
      end_of_data(b[0] == 0x10 ? get16(b + 1) : b[0] == 0x11 ? get16(b + 14) : get16(b + 6));
      return;
    case DIRECT:
      if (Tape.bits > 0) {
        tape_next_direct_bit();
        Tape.timer += Tape.pulse;
      } else {
        end_of_data(get16(b + 3));
      }
      return;
    case PAUSE:
      Tape.level = 0;
      if (Tape.pause_second) {
        Tape.pause_second = false;
        Tape.timer += Tape.pause_rest;
      } else {
        tape_next_block();
      }
      return;
    default:
      solvind_config.tape_play_button = 0;
      return;
  }
  Tape.timer += Tape.pulse;
}

void tape_rewind(void) {
  Tape.block = 0;
  Tape.block_size = 0;
  Tape.level = 0;
  Tape.timer = 0;
  solvind_config.tape_play_button = 0;
  Tape.state = STOPPED;
  if (!tape_start_block()) Tape.state = STOPPED;
}

int tape_level(void) { return Tape.level; }

// Counted down by the Z80 loop while the motor runs and PLAY is pressed; one event a call, so a
// pulse of length 0 never holds the loop.
void tape_timer(int c) {
  Tape.timer -= c;
  if (Tape.timer <= 0) tape_update_level();
}

int tape_player_state(void) { return Tape.state; }
long long tape_player_timer(void) { return Tape.timer; }

void eject_tape(void) {
  std::free(Tape.image);
  std::memset(&Tape, 0, sizeof Tape);
  Tape.state = STOPPED;
}

bool tape_loaded(void) { return Tape.image != nullptr; }

// ---- readers -----------------------------------------------------------------------------------

namespace {

// The length of an open file (0 when it cannot be told).
long long file_size(FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return 0;
  const long long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  return size < 0 ? 0 : size;
}

const uint8_t kPause2000[3] = {0x20, 2000 & 0xFF, 2000 >> 8};

// The largest tape image a reader takes.
constexpr long long MAX_TAPE_FILE = 64ll << 20;

}  // namespace

int insert_cdt_tape(const char* path) {
  eject_tape();
  FILE* f = std::fopen(path, "rb");
  if (!f) return ERR_FILE_OPEN;
  uint8_t header[10];
  const long long size = file_size(f);
  if (std::fread(header, 1, 10, f) != 10 || std::memcmp(header, "ZXTape!\x1A", 8) != 0 || header[8] != 1 ||
      size > MAX_TAPE_FILE) {
    std::fclose(f);
    return ERR_CDT_FORMAT;
  }
  const size_t body = static_cast<size_t>(size - 10);
  const size_t total = body + 6;
  uint8_t* image = static_cast<uint8_t*>(std::calloc(total, 1));
  if (!image) {
    std::fclose(f);
    return ERR_MEMORY;
  }
  std::memcpy(image, kPause2000, 3);
  const bool read = std::fread(image + 3, 1, body, f) == body;
  std::fclose(f);
  std::memcpy(image + 3 + body, kPause2000, 3);
  // The file's own chain must end exactly at the file's end (the closing pause added here is
  // not part of it, so a block cut short cannot borrow its bytes); loops, calls and jumps are
  // not played.
  const size_t end = 3 + body;
  size_t at = 3;
  bool data_seen = false;
  int result = read ? 0 : ERR_CDT_FORMAT;
  while (!result && at < end) {
    const uint8_t id = image[at];
    if (id >= 0x23 && id <= 0x28) {
      result = ERR_CDT_BLOCK;
      break;
    }
    const size_t size_here = block_size_in(image, end, at);
    if (!size_here) {
      result = ERR_CDT_FORMAT;
      break;
    }
    if (id >= 0x10 && id <= 0x15) data_seen = true;
    if (id == 0x20 && !data_seen && at + 3 <= end) image[at + 1] = image[at + 2] = 0;
    at += size_here;
  }
  if (!result && at != end) result = ERR_CDT_FORMAT;
  if (result) {
    std::free(image);
    return result;
  }
  Tape.image = image;
  Tape.size = total;
  tape_rewind();
  return 0;
}

int insert_voc_tape(const char* path) {
  eject_tape();
  FILE* f = std::fopen(path, "rb");
  if (!f) return ERR_FILE_OPEN;
  const long long size = file_size(f);
  if (size < 27 || size > MAX_TAPE_FILE * 4) {
    std::fclose(f);
    return ERR_VOC_FORMAT;
  }
  uint8_t* file = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
  if (!file) {
    std::fclose(f);
    return ERR_MEMORY;
  }
  const bool read = std::fread(file, 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
  std::fclose(f);
  if (!read || std::memcmp(file, "Creative Voice File\x1A", 20) != 0) {
    std::free(file);
    return ERR_VOC_FORMAT;
  }
  const size_t end = static_cast<size_t>(size);
  // First walk: count the samples and check every block.
  long long samples = 0;
  int time_constant = -1;
  int result = 0;
  size_t at = get16(file + 20);
  while (!result && at < end && file[at] != 0) {
    if (end - at < 4) {
      result = ERR_VOC_FORMAT;
      break;
    }
    const int type = file[at];
    const size_t length = get24(file + at + 1);
    const size_t data = at + 4;
    if (length > end - data) {
      result = ERR_VOC_FORMAT;
      break;
    }
    switch (type) {
      case 1:
        if (length < 2 || file[data + 1] != 0 || (time_constant >= 0 && time_constant != file[data])) {
          result = ERR_VOC_FORMAT;
          break;
        }
        time_constant = file[data];
        samples += static_cast<long long>(length) - 2;
        break;
      case 2:
        samples += static_cast<long long>(length);
        break;
      case 3:
        if (length < 3 || (time_constant >= 0 && time_constant != file[data + 2])) {
          result = ERR_VOC_FORMAT;
          break;
        }
        time_constant = file[data + 2];
        samples += static_cast<long long>(get16(file + data)) + 1;
        break;
      case 4:
      case 5:
        break;
      default:
        result = ERR_VOC_FORMAT;
        break;
    }
    if (samples >= (1ll << 27)) result = ERR_VOC_FORMAT;
    at = data + length;
  }
  if (result) {
    std::free(file);
    return result;
  }
  if (time_constant < 0) time_constant = 0;
  const size_t bytes = static_cast<size_t>(samples >> 3);
  uint8_t* image = static_cast<uint8_t*>(std::calloc(bytes + 15, 1));
  if (!image) {
    std::free(file);
    return ERR_MEMORY;
  }
  std::memcpy(image, kPause2000, 3);
  uint8_t* d = image + 3;
  const unsigned per_sample = 3500000u / (1000000u / static_cast<unsigned>(256 - time_constant));
  d[0] = 0x15;
  d[1] = per_sample & 0xFF, d[2] = (per_sample >> 8) & 0xFF;
  d[3] = d[4] = 0;
  d[5] = static_cast<uint8_t>((samples & 7) ? (samples & 7) : 8);
  d[6] = bytes & 0xFF, d[7] = (bytes >> 8) & 0xFF, d[8] = (bytes >> 16) & 0xFF;
  uint8_t* bits = d + 9;
  // Second walk: one bit a sample, set above the middle level; silence stays 0.
  size_t bit = 0;
  const size_t bit_end = bytes * 8;
  auto put = [&](uint8_t sample) {
    if (bit < bit_end && sample > 128) bits[bit >> 3] |= static_cast<uint8_t>(0x80 >> (bit & 7));
    ++bit;
  };
  at = get16(file + 20);
  while (at < end && file[at] != 0 && end - at >= 4) {
    const int type = file[at];
    const size_t length = get24(file + at + 1);
    const size_t data = at + 4;
    if (type == 1)
      for (size_t k = 2; k < length; ++k) put(file[data + k]);
    else if (type == 2)
      for (size_t k = 0; k < length; ++k) put(file[data + k]);
    else if (type == 3)
      bit += get16(file + data) + 1u;
    at = data + length;
  }
  std::memcpy(bits + bytes, kPause2000, 3);
  std::free(file);
  Tape.image = image;
  Tape.size = bytes + 15;
  tape_rewind();
  return 0;
}

}  // namespace solvind
