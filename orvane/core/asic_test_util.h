// Helpers of the CPC+ tests: cartridges built in memory (RIFF form "AMS!"), the assembled test
// cartridge (testprogs/asicprog as page 0, tagged pages 1-3) and running whole frames.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core.h"
#include "testhost.h"

namespace asic_test {

inline void PutLe32(std::vector<uint8_t> *v, uint32_t x) {
  for (int i = 0; i < 4; i++) v->push_back((uint8_t)(x >> (8 * i)));
}

// A RIFF "AMS!" form of the given chunks in order, with a correct form length.
inline std::vector<uint8_t> Cartridge(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> &chunks) {
  std::vector<uint8_t> v = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'M', 'S', '!'};
  for (const auto &c : chunks) {
    v.insert(v.end(), c.first.begin(), c.first.begin() + 4);
    PutLe32(&v, (uint32_t)c.second.size());
    v.insert(v.end(), c.second.begin(), c.second.end());
  }
  const uint32_t form = (uint32_t)v.size() - 8;
  for (int i = 0; i < 4; i++) v[4 + i] = (uint8_t)(form >> (8 * i));
  return v;
}

inline std::string PageId(int n) {
  return std::string("cb") + (char)('0' + n / 10) + (char)('0' + n % 10);
}

// Pages whose every byte is 0xC0 + page number.
inline std::vector<uint8_t> TaggedCartridge(const std::vector<int> &pages) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> chunks;
  for (int n : pages) chunks.push_back({PageId(n), std::vector<uint8_t>(0x4000, (uint8_t)(0xC0 + n))});
  return Cartridge(chunks);
}

// The assembled test cartridge: asicprog as page 0 (the rest of the page 0xFF), pages 1-3
// tagged as above.
inline bool ProgramCartridge(std::vector<uint8_t> *cart) {
  std::vector<uint8_t> code;
  if (!TestHostReadRealFile(std::string(ORVANE_TESTPROGS) + "/asicprog.bin", &code)) return false;
  if (code.size() > 0x4000) return false;
  code.resize(0x4000, 0xFF);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> chunks = {{"cb00", code}};
  for (int n = 1; n <= 3; n++) chunks.push_back({PageId(n), std::vector<uint8_t>(0x4000, (uint8_t)(0xC0 + n))});
  *cart = Cartridge(chunks);
  return true;
}

inline bool ReadProgram(const char *name, std::vector<uint8_t> *code) {
  return TestHostReadRealFile(std::string(ORVANE_TESTPROGS) + "/" + name + ".bin", code);
}

// Runs the frame loop for that many frames.
inline void Run(int frames) {
  TestHostQuitAfterFrames(TestHostGetStats()->pace_calls + frames);
  RunEmulationLoop(1);
}

}  // namespace asic_test
