// Auto-start of the file named on the emulator's command line: a snapshot is loaded at the
// first instruction; any other text (such as RUN"GAME) is typed into the CPC keyboard with a
// Return once the firmware has shown "Ready", one key at a time, each held until the firmware
// has echoed it.  Works through a per-instruction hook on the emulation thread and a typing
// thread of its own; created by OrvaneMain (window mode) or the console host, destroyed when
// the run has ended.
//
// Handshake: the hook at &BDCD (the firmware waits for a key) starts the thread once "Ready"
// was seen; per character the thread presses the key and waits on an auto-reset event that the
// hook sets on the echo (&BDD3, or &BDD9 for the final Return) while it holds the emulation
// 10 ms.  From creation until the typing ends, the typing gate keeps the PC keyboard and the
// console's keys away from the CPC.  When "Ready" does not come (a program's menu first, another
// prompt) the gate does not hold the keyboard for the whole run: the user's first key before the
// typing starts, or 10 s of emulated time without it starting, ends the auto-start.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core.h"
#include "host_internal.h"
#include "ppi.h"

namespace {

enum {
  ECHO_WAIT_MS = 2000,    // a character the CPC never echoes is given up after this
  START_WAIT_MS = 2000,   // how long the hook holds the emulation for the thread to run
  KEY_GAP_MS = 100,
  HOLD_MS = 10,
  WAIT_FRAMES = 501       // 10 s of emulated time, at 19968 microseconds a frame
};
const char kReady[] = "Ready";

// Open: the keyboard reaches the CPC.  Waiting: an auto-start waits for "Ready" (or for its
// snapshot's first instruction).  Typing: the thread types.  Changed by compare-and-swap, as the
// console's input thread lifts it too.
enum { GATE_OPEN = 0, GATE_WAITING = 1, GATE_TYPING = 2 };
std::atomic<int> g_typing_gate{GATE_OPEN};
int g_wait_frames;  // frames run while waiting (emulation thread)

// Waiting becomes open; 1 when this call opened it.
int OpenWaitingGate(void) {
  int waiting = GATE_WAITING;
  return g_typing_gate.compare_exchange_strong(waiting, GATE_OPEN);
}
// Shared by all auto-start objects: the match positions into "Ready" of the two firmware
// entries that report printed characters, and the bytes the output-action entry still skips.
int g_match[2];
int g_skip;

}  // namespace

struct AutoStart {
  InstructionHook* hook;
  char* text;
  int snapshot;
  HANDLE thread;
  std::atomic<int> started, current, done, ready_seen, cancel;
  HANDLE echo;      // auto-reset, set by the hook on the echo
  HANDLE wake;      // manual-reset, set by destroy to end the thread's waits
  size_t position;  // of the next character to type
};

int AutoTypingActive(void) {
  return g_typing_gate.load(std::memory_order_relaxed) != GATE_OPEN;
}

int AutoStartWaiting(void) {
  return g_typing_gate.load(std::memory_order_relaxed) == GATE_WAITING;
}

void AutoStartUserKey(void) { OpenWaitingGate(); }

void AutoStartFrame(void) {
  if (g_typing_gate.load(std::memory_order_relaxed) != GATE_WAITING) return;
  if (++g_wait_frames >= WAIT_FRAMES) OpenWaitingGate();
}

namespace {

void EndTyping(AutoStart* a) {
  RemoveInstructionHook(&a->hook);
  g_typing_gate.store(GATE_OPEN, std::memory_order_relaxed);
}

DWORD WINAPI AutoTypeThread(LPVOID user) {
  AutoStart* a = static_cast<AutoStart*>(user);
  a->started = 1;
  for (size_t i = 0; a->text[i] && !a->cancel; i++) {
    const int c = (unsigned char)a->text[i];
    a->current = c;
    a->position = i + 1;
    TypeKey(c, 1, 0);
    WaitForSingleObject(a->echo, ECHO_WAIT_MS);
    ReleaseAllKeys();
    TypeKey(c, 0, 0);
    WaitForSingleObject(a->wake, KEY_GAP_MS);
  }
  a->current = 0;
  a->started = 0;
  a->done = 1;
  return 0;
}

void Hold(void) { Sleep(HOLD_MS); }

void AutoStartHook(Z80Registers* regs, void* user) {
  AutoStart* a = static_cast<AutoStart*>(user);
  // Done, or given up before typing (the user's key, or the wait for "Ready" ran out).
  if (a->done || (!a->thread && g_typing_gate.load(std::memory_order_relaxed) == GATE_OPEN)) {
    a->done = 1;
    EndTyping(a);  // frees this hook's element: nothing below may touch it
    return;
  }
  switch (regs->pc) {
    case 0xBDCD:
      if (a->ready_seen && !a->thread) {
        int waiting = GATE_WAITING;
        if (!g_typing_gate.compare_exchange_strong(waiting, GATE_TYPING)) {
          a->done = 1;  // given up a moment ago
          EndTyping(a);
          return;
        }
        a->thread = CreateThread(nullptr, 1024, AutoTypeThread, a,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        if (!a->thread) {
          a->done = 1;  // cannot type: let the keyboard through again
          EndTyping(a);
          return;
        }
        const DWORD start = GetTickCount();
        while (!a->started && !a->done && GetTickCount() - start < START_WAIT_MS) Sleep(1);
      }
      break;
    case 0xBDD3:
      MatchReadyPrompt(a, regs->a, &g_match[0]);
      if (a->current) {
        SetEvent(a->echo);
        Hold();
      }
      break;
    case 0xBDD9: {
      if (a->current && a->text[a->position] == 0) {
        SetEvent(a->echo);
        Hold();
      }
      const int code = regs->a;
      if (g_skip > 0) {
        g_skip--;
      } else if (code == 4) {
        g_skip = 3;
      } else if (code == 12 || code == 24 || code == 27 || code == 30 || code == 31) {
        // control codes that print nothing
      } else {
        MatchReadyPrompt(a, code, &g_match[1]);
      }
      break;
    }
    default:
      break;
  }
}

void AutoLoadSnapshotHook(Z80Registers*, void* user) {
  AutoStart* a = static_cast<AutoStart*>(user);
  EndTyping(a);
  a->done = 1;
  LoadSnapshotAndUpdateMenu(a->text);
}

int NamesExistingFile(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

void MatchReadyPrompt(AutoStart* a, int character, int* position) {
  if (!a || !position || a->started || a->done) return;
  if (*position < 0 || *position >= (int)(sizeof kReady - 1)) *position = 0;
  if (character == kReady[*position]) {
    if (++*position == (int)(sizeof kReady - 1)) {
      a->ready_seen = 1;
      *position = 0;
    }
  } else {
    *position = 0;
  }
}

AutoStart* AutoStartCreate(const char* text) {
  if (!text || !*text) return nullptr;
  AutoStart* a = new (std::nothrow) AutoStart();
  if (!a) return nullptr;
  a->snapshot = strstr(text, ".sna") && NamesExistingFile(text);
  const size_t n = strlen(text);
  a->text = (char*)malloc(n + 2);
  a->echo = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  a->wake = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!a->text || !a->echo || !a->wake) {
    AutoStartDestroy(&a);
    return nullptr;
  }
  memcpy(a->text, text, n + 1);
  if (!a->snapshot) {
    a->text[n] = '\r';
    a->text[n + 1] = 0;
  }
  g_match[0] = g_match[1] = 0;
  g_skip = 0;
  g_wait_frames = 0;
  a->hook = AddInstructionHook(a->snapshot ? AutoLoadSnapshotHook : AutoStartHook, a);
  if (!a->hook) {
    AutoStartDestroy(&a);
    return nullptr;
  }
  g_typing_gate.store(GATE_WAITING, std::memory_order_relaxed);
  return a;
}

void AutoStartDestroy(AutoStart** handle) {
  if (!handle || !*handle) return;
  AutoStart* a = *handle;
  a->cancel = 1;
  if (a->wake) SetEvent(a->wake);
  if (a->echo) SetEvent(a->echo);
  if (a->thread) {
    WaitForSingleObject(a->thread, INFINITE);  // its waits end on the events set above
    CloseHandle(a->thread);
  }
  EndTyping(a);
  if (a->echo) CloseHandle(a->echo);
  if (a->wake) CloseHandle(a->wake);
  free(a->text);
  delete a;
  *handle = nullptr;
}
