// The Orvane core's outer shell: start-up and tear-down of every core module in a fixed order,
// the default machine, frame budget and frame skip, the main emulation loop that runs the Z80
// one instruction at a time and cuts emulated time into frames of 19968 microseconds, the
// per-instruction hook list and the firmware text trap.  Called by the host (orvane/host) and
// by the core's own tests; reaches the chips through machine.h and the outside world only
// through orvane_host.h.
#include "core.h"

#include <cstdlib>

#include "core_chips.h"
#include "machine.h"
#include "orvane_host.h"
#include "printer.h"
#include "psg.h"

namespace {

const CoreChips kMachineChips = {
    DebugStep,       CrtcClock,     SetRenderSkip, CrtcSetPictureStart, IsRendererReady,
    PresentScreen,   YmRecordFrame, UpdateDiskLight, LoadRomSet,        FreeMachine,
};

const CoreChips* g_chips = &kMachineChips;

int32_t g_frame_budget = CORE_FRAME_MICROSECONDS;  // microseconds left in this frame
int g_frame_skip = 0;
int g_frame_counter = 0;  // frames since the last presented frame
int g_sound_on = 0;

// What is drawn follows the monitor's pictures, not the frames: at each flyback the CRTC asks
// DrawStartingPicture, which needs the time left in the frame (as it stood when the CRTC clock
// call in progress began), the CRTC's running time and when the last picture started.
int32_t g_frame_left = CORE_FRAME_MICROSECONDS;
uint32_t g_crtc_time = 0;
uint32_t g_picture_start_time = 0;
int g_picture_started = 0;     // g_picture_start_time holds a flyback
int g_pictures_in_frame = 0;   // flybacks in the current frame

// Firmware text trap: control-code state 0..3 and the pending column of code 31.
int16_t g_trap_state = 0;
int16_t g_trap_column = 0;

// The host's start-up and tear-down hook; this core has nothing to do there.
void EmptyHook(void) {}

void ClockCrtc(const CoreChips* chips, int n, int32_t frame_left) {
  g_frame_left = frame_left;
  chips->crtc_clock(n);
  g_crtc_time += static_cast<uint32_t>(n);
}

// A picture starts at a flyback: it is drawn when it is the last picture complete at a frame
// end that presents.  Its length is taken to be the last picture's (a whole frame at first or
// after an odd one).  With frame skip 0 every picture is drawn.
int DrawStartingPicture(void) {
  int32_t length = CORE_FRAME_MICROSECONDS;
  const uint32_t since = g_crtc_time - g_picture_start_time;
  if (g_picture_started && since > 0 && since <= 2u * CORE_FRAME_MICROSECONDS)
    length = static_cast<int32_t>(since);
  g_picture_start_time = g_crtc_time;
  g_picture_started = 1;
  ++g_pictures_in_frame;
  if (!g_chips->renderer_ready()) return 0;
  if (g_frame_skip == 0) return 1;
  // The first presenting frame end at which this picture is complete; the end of the current
  // frame is g_frame_left away and makes the frame counter g_frame_counter + 1.
  const int period = g_frame_skip + 1;
  int32_t end = g_frame_left;
  int counter = g_frame_counter + 1;
  while (end < length || counter % period != 0) {
    end += CORE_FRAME_MICROSECONDS;
    ++counter;
  }
  // Drawn unless the next picture is complete by then too.
  return end < 2 * length;
}

}  // namespace

// The hook list's head; the Z80 reads it (through InstructionHooksInstalled) to skip the hook
// run when the list is empty.
InstructionHook* g_instruction_hooks = nullptr;

void CoreUseChips(const CoreChips* chips) { g_chips = chips ? chips : &kMachineChips; }
const CoreChips* CoreMachineChips(void) { return &kMachineChips; }

// ---- Start-up and shutdown ---------------------------------------------------------------

int CoreInit(void) {
  // A process may run the core many times: every run starts from the same state, whatever
  // the previous run left behind.
  g_frame_budget = CORE_FRAME_MICROSECONDS;
  g_frame_skip = 0;
  g_frame_counter = 0;
  g_sound_on = 0;
  g_trap_state = 0;
  g_trap_column = 0;
  DebuggerInit();
  EmptyHook();
  if (!g_chips->load_rom_set()) {
    // Release whatever the machine start-up allocated before it failed.
    g_chips->free_machine();
    FreeFrameBuffer();
    DebuggerFree();
    return 0;
  }
  Z80BuildFlagTables();
  DefaultMachineSettings();
  return 1;
}

void CoreShutdown(void) {
  g_sound_on = 0;
  // The printer file is closed with its last bytes, and the sound frame buffers go.
  ClosePrinterFile();
  SoundFreeBuffers();
  g_chips->free_machine();
  FreeFrameBuffer();
  DebuggerFree();
}

void DefaultMachineSettings(void) {
  SetCrtcType(0);
  SetCpcType(2);
  PrinterSetMethod(3);
  SetMonitorType(0);
}

// ---- Frame budget, frame skip, sound -----------------------------------------------------

void SetFrameBudget(void) { g_frame_budget = CORE_FRAME_MICROSECONDS; }
int32_t GetFrameBudget(void) { return g_frame_budget; }

void SetFrameSkip(int n) {
  if (n < 0) n = 0;
  if (n > CORE_FRAME_SKIP_MAX) n = CORE_FRAME_SKIP_MAX;
  g_frame_skip = n;
  g_frame_counter = 0;
}

int GetFrameSkip(void) { return g_frame_skip; }

void StartCoreSound(int mode) {
  if (g_sound_on || mode != 1) return;
  if (!HostSoundAvailable()) {
    g_sound_on = 0;
    return;
  }
  const HostSoundFormat* format = HostGetSoundFormat();
  if (!format) return;
  SetSoundFormat(format->samples_per_second, format->bits_per_sample, format->channels);
  g_sound_on = 1;
}

int IsCoreSoundOn(void) { return g_sound_on; }

void RenderFrameSound(void) {
  if (g_sound_on) {
    DigiblasterFlush();
    RenderSoundEvents(GetCycleCounter(), CORE_FRAME_MICROSECONDS);
  }
  RestartSoundEvents(GetCycleCounter());
}

// ---- Main loop ---------------------------------------------------------------------------

void RunEmulationLoop(int windowed) {
  const CoreChips* chips = g_chips;
  int quit = 0;
  // In window mode the pictures decide what is drawn; console mode leaves the switch alone.
  g_picture_started = 0;
  g_pictures_in_frame = 0;
  chips->set_picture_start(windowed ? DrawStartingPicture : nullptr);
  while (!quit) {
    const int c = chips->debug_step();
    AddCycles(static_cast<uint32_t>(c));
    const int32_t rest = g_frame_budget - c;
    if (rest > 0) {
      ClockCrtc(chips, c, g_frame_budget);
      g_frame_budget = rest;
      continue;
    }
    // The frame ends within (or exactly at the end of) this instruction.
    if (g_frame_budget != 0) ClockCrtc(chips, g_frame_budget, g_frame_budget);
    chips->ym_record_frame();
    ++g_frame_counter;
    if (windowed && g_frame_counter == g_frame_skip + 1) {
      g_frame_counter = 0;
      if (chips->renderer_ready()) chips->present_screen();
    }
    HostPaceFrame(windowed);
    chips->update_disk_light();
    if (windowed) {
      quit = HostPumpMessages();
      // A monitor that did not fly back in this frame has lost its vertical sync: then the
      // frames decide, and exactly the frames that will be presented are drawn.
      if (g_pictures_in_frame == 0) {
        chips->set_render_skip(1);
        if (g_frame_counter == g_frame_skip && chips->renderer_ready()) chips->set_render_skip(0);
      }
      g_pictures_in_frame = 0;
      if (rest != 0) ClockCrtc(chips, -rest, CORE_FRAME_MICROSECONDS);
    } else {
      quit = HostConsoleQuit();
    }
    g_frame_budget = rest + CORE_FRAME_MICROSECONDS;
  }
  chips->set_picture_start(nullptr);
}

// ---- Instruction hooks -------------------------------------------------------------------

InstructionHook* AddInstructionHook(InstructionHookFn routine, void* user) {
  InstructionHook* hook = static_cast<InstructionHook*>(std::malloc(sizeof(InstructionHook)));
  if (!hook) return nullptr;
  hook->routine = routine;
  hook->user = user;
  hook->next = nullptr;
  InstructionHook** tail = &g_instruction_hooks;
  while (*tail) tail = &(*tail)->next;
  *tail = hook;
  return hook;
}

void RemoveInstructionHook(InstructionHook** owner_field) {
  if (!owner_field) return;
  InstructionHook* target = *owner_field;
  *owner_field = nullptr;
  if (!target) return;
  for (InstructionHook** link = &g_instruction_hooks; *link; link = &(*link)->next) {
    if (*link == target) {
      *link = target->next;
      std::free(target);
      return;
    }
  }
}

void ClearInstructionHooks(void) {
  InstructionHook* hook = g_instruction_hooks;
  g_instruction_hooks = nullptr;
  while (hook) {
    InstructionHook* next = hook->next;
    std::free(hook);
    hook = next;
  }
}

void RunInstructionHooks(Z80Registers* regs) {
  // The next pointer is read first: a routine may free its own element.
  for (InstructionHook* hook = g_instruction_hooks; hook;) {
    InstructionHook* next = hook->next;
    hook->routine(regs, hook->user);
    hook = next;
  }
}

// ---- Firmware text trap ------------------------------------------------------------------

InstructionHook* InstallFirmwareTextTrap(ConsoleHost* console) {
  return AddInstructionHook(FirmwareTextTrap, console);
}

void FirmwareTextTrap(Z80Registers* regs, void* user) {
  ConsoleHost* console = static_cast<ConsoleHost*>(user);
  const ConsoleHostOps* ops = console->ops;
  const int a = regs->a;
  switch (regs->pc) {
    case 0xBB6C:  // TXT CLEAR WINDOW
      ops->clear(console);
      break;
    case 0xBB75:  // TXT SET CURSOR: H column, L row, both 1-based like code 31's bytes
      ops->set_cursor(console, regs->h - 1, regs->l - 1);
      break;
    case 0xBC0E:  // SCR SET MODE
      ops->set_mode(console, a);
      break;
    case 0xBDD3:  // TXT WRITE CHAR (printable)
      ops->put_char(console, a);
      break;
    case 0xBDD9:  // control codes
      switch (g_trap_state) {
        case 0:
          switch (a) {
            case 4: g_trap_state = 3; break;
            case 7: ops->beep(console); break;
            case 8: case 9: case 10: case 13: ops->put_char(console, a); break;
            case 12: ops->clear(console); break;
            case 30: ops->set_cursor(console, 0, 0); break;
            case 31: g_trap_state = 1; break;
            default: break;
          }
          break;
        case 1:
          g_trap_column = static_cast<int16_t>(a - 1);
          g_trap_state = 2;
          break;
        case 2:
          ops->set_cursor(console, g_trap_column, a - 1);
          g_trap_state = 0;
          break;
        default:
          ops->set_mode(console, a);
          g_trap_state = 0;
          break;
      }
      break;
    default:
      break;
  }
}
