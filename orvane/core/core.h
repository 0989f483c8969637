// The Orvane core's outer interface (the host drives the core through it): start-up and
// shutdown, the default machine, frame budget and frame skip, sound start, the main emulation
// loop, the per-instruction hook list and the firmware text trap of console mode.
//
// One run of the host: CoreInit (on 0 skip the rest); window only: set up the renderer; load
// the settings through the setters; window only: StartCoreSound(1); RunEmulationLoop until the
// host reports quit; save the settings through the getters; CoreShutdown.  CoreInit may be
// called again for a further run in the same process; it starts from a clean state each time.
// None of these is safe to call from two threads at once.
#pragma once

#include <cstdint>

#include "z80.h"

struct ConsoleHost;

enum { CORE_FRAME_MICROSECONDS = 19968, CORE_FRAME_SKIP_MAX = 10 };

int CoreInit(void);          // 1 ready; 0 when base RAM or a required ROM is missing
void CoreShutdown(void);
void DefaultMachineSettings(void);

void SetFrameBudget(void);   // budget = 19968 (the machine reset calls it)
int32_t GetFrameBudget(void);
void SetFrameSkip(int n);    // clamped to 0..10; the frame counter restarts
int GetFrameSkip(void);

void StartCoreSound(int mode);  // mode 1 (window): sound on when the host has sound
int IsCoreSoundOn(void);
void RenderFrameSound(void);    // called back by HostPaceFrame

void RunEmulationLoop(int windowed);

// Per-instruction hooks, run by the Z80 in order of registration before every instruction.
// A routine may remove (and so free) its own element while it runs.
typedef void (*InstructionHookFn)(Z80Registers* regs, void* user);
struct InstructionHook {
  InstructionHookFn routine;
  void* user;
  InstructionHook* next;
};
InstructionHook* AddInstructionHook(InstructionHookFn routine, void* user);
// owner_field is the owner's field that holds the element: the element is unlinked and freed
// when it is in the list, and the field is cleared in every case.
void RemoveInstructionHook(InstructionHook** owner_field);
void ClearInstructionHooks(void);
void RunInstructionHooks(Z80Registers* regs);
// The list head, kept by the hook functions above; the Z80's step tests it inline so that a
// run with no hook installed pays nothing for hooks.
extern InstructionHook* g_instruction_hooks;
inline bool InstructionHooksInstalled(void) { return g_instruction_hooks != nullptr; }

// Console mode: mirrors the CPC firmware's text output to the console host object.
InstructionHook* InstallFirmwareTextTrap(ConsoleHost* console);
void FirmwareTextTrap(Z80Registers* regs, void* console);
