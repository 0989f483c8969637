// Typing at a CPC in the core's tests: the key of each character in the CPC's key matrix, an
// instruction hook that collects the firmware's text output (TXT OUTPUT at &BB5A) and a
// per-frame routine (for TestHostOnFrame) that types a list of lines, each once a text it waits
// for has been printed, pressing every key for four frames with four frames between keys (well
// inside the firmware's repeat delay).  When the last line has been typed and the final text
// appears, the host is told to quit.
#pragma once

#include <string>
#include <vector>

#include "core.h"
#include "memory.h"
#include "testhost.h"

struct CpcKey {
  char c;
  int key;     // number in the CPC key matrix
  bool shift;
};

enum { CPC_KEY_SHIFT = 21 };

// The key for a character: letters of either case (unshifted, so BASIC sees lower case),
// digits, the space, return and the symbols these tests type; null for any other.
inline const CpcKey* CpcKeyFor(char c) {
  static const CpcKey kKeys[] = {
      {'A', 69, false}, {'B', 54, false}, {'C', 62, false}, {'D', 61, false}, {'E', 58, false},
      {'F', 53, false}, {'G', 52, false}, {'H', 44, false}, {'I', 35, false}, {'J', 45, false},
      {'K', 37, false}, {'L', 36, false}, {'M', 38, false}, {'N', 46, false}, {'O', 34, false},
      {'P', 27, false}, {'Q', 67, false}, {'R', 50, false}, {'S', 60, false}, {'T', 51, false},
      {'U', 42, false}, {'V', 55, false}, {'W', 59, false}, {'X', 63, false}, {'Y', 43, false},
      {'Z', 71, false}, {'0', 32, false}, {'1', 64, false}, {'2', 65, false}, {'3', 57, false},
      {'4', 56, false}, {'5', 49, false}, {'6', 48, false}, {'7', 41, false}, {'8', 40, false},
      {'9', 33, false}, {' ', 47, false}, {'\r', 18, false}, {',', 39, false}, {':', 29, false},
      {'*', 29, true},  {'&', 48, true},  {'"', 65, true},  {'|', 26, true},  {'.', 31, false},
      {'(', 40, true},  {')', 33, true},  {'=', 25, true},  {'-', 25, false}, {'+', 28, true},
      {';', 28, false}, {'$', 56, true}};
  const char u = (c >= 'a' && c <= 'z') ? (char)(c - 32) : c;
  for (const CpcKey& k : kKeys)
    if (k.c == u) return &k;
  return nullptr;
}

struct CpcTypingStep {
  std::string wait_for;  // typed once this text is printed after the previous step
  std::string type;
};

struct CpcTyping {
  std::string text;                 // everything printed through &BB5A
  std::vector<CpcTypingStep> steps;
  std::string final_wait = "Ready";  // after the last step: then quit
  size_t next = 0;
  std::string typing;               // what is still to be typed of the current step
  int phase = 0;
  size_t wait_from = 0;             // where the text waited for may begin
  std::vector<size_t> starts;       // where the output after each step begins
  int frames = 0;
  bool done = false;
  InstructionHook* hook = nullptr;
};

inline void CpcTextHook(Z80Registers* regs, void* user) {
  if ((regs->pc & 0xFFFF) == 0xBB5A) static_cast<CpcTyping*>(user)->text += (char)regs->a;
}

// One key of the current line per eight frames.
inline void CpcTypeKeys(CpcTyping& s) {
  const CpcKey* k = CpcKeyFor(s.typing[0]);
  if (!k) {
    s.typing.erase(0, 1);
    return;
  }
  if (s.phase == 0) {
    if (k->shift) CpcKeyDown(CPC_KEY_SHIFT);
    CpcKeyDown(k->key);
  } else if (s.phase == 4) {
    CpcKeyUp(k->key);
    CpcKeyUp(CPC_KEY_SHIFT);
  }
  if (++s.phase == 8) {
    s.phase = 0;
    s.typing.erase(0, 1);
    if (s.typing.empty()) {
      s.wait_from = s.text.size();
      s.starts.push_back(s.text.size());
    }
  }
}

// The TestHostOnFrame routine; user is a CpcTyping.
inline void CpcTypeFrame(void* user) {
  CpcTyping& s = *static_cast<CpcTyping*>(user);
  s.frames++;
  if (s.done) return;
  if (!s.typing.empty()) return CpcTypeKeys(s);
  if (s.next < s.steps.size()) {
    if (s.text.find(s.steps[s.next].wait_for, s.wait_from) != std::string::npos) {
      s.typing = s.steps[s.next++].type;
      if (s.typing.empty()) s.starts.push_back(s.text.size());
    }
    return;
  }
  if (s.text.find(s.final_wait, s.wait_from) != std::string::npos) {
    s.done = true;
    TestHostQuitAfterFrames(TestHostGetStats()->pace_calls);
  }
}

// The text printed after step i (up to the next step's output).
inline std::string CpcStepOutput(const CpcTyping& s, size_t i) {
  if (i >= s.starts.size()) return std::string();
  const size_t end = i + 1 < s.starts.size() ? s.starts[i + 1] : s.text.size();
  return s.text.substr(s.starts[i], end - s.starts[i]);
}
