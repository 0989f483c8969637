// The Orvane core's internal machine interface: what the modules of the core call in one
// another.  It holds
//  - the machine bus through which the Z80 reaches memory and ports (the 8 KB read-page table
//    that opcode fetches read directly, and the installed read, write, port and acknowledge
//    routines), owned by bus.cpp and filled by the machine and memory modules;
//  - the running cycle counter (unsigned 32-bit microseconds since the machine reset, wrapping
//    after about 71.6 minutes: compare two times only through their unsigned difference);
//  - the calls that the core's start-up, frame loop and shutdown make into the chips.
// Chips whose module is not written yet have small stand-ins in pending_*.cpp: a module that
// defines one of these functions removes its stand-in there.
#pragma once

#include <cstdint>

// ---- Machine bus -------------------------------------------------------------------------

// A page entry p is such that p[address] is the byte at that address (the block's storage
// minus the block's start address); page n covers 0x2000 * n to 0x2000 * n + 0x1FFF.
typedef uint8_t* MemoryPage;

// The routines the Z80 calls for data accesses and ports (full 16-bit port address), and the
// machine's interrupt acknowledge (run during interrupt acceptance).  One constant table per
// kind of machine; the memory module installs the table that fits (for example a CPC+ write
// routine that also applies ASIC register effects).
struct MachineBus {
  uint8_t (*read)(uint16_t address);
  void (*write)(uint16_t address, uint8_t value);
  uint8_t (*port_in)(uint16_t port);
  void (*port_out)(uint16_t port, uint8_t value);
  void (*acknowledge)(void);
};

// The read pages that opcode and operand fetches use.  The table is the memory module's; the
// bus keeps only its address.  Until a table is installed (or after null) fetches read 0.
void BusSetReadPages(MemoryPage const* pages);
MemoryPage const* BusGetReadPages(void);
// Installs a bus table (null restores the idle bus: reads 0xFF, writes and ports ignored).
void BusInstall(const MachineBus* bus);
const MachineBus* BusGet(void);

// The Z80's direct paths (one load each, no call).
namespace bus_detail {
extern MemoryPage const* read_pages;
extern const MachineBus* routines;
}  // namespace bus_detail
inline uint8_t BusFetch(uint16_t address) { return bus_detail::read_pages[address >> 13][address]; }

// ---- Cycle counter -----------------------------------------------------------------------

void ResetCycleCounter(void);
void AddCycles(uint32_t n);
uint32_t GetCycleCounter(void);
// Microseconds from `since` to `now`, correct across the counter's wrap.
inline uint32_t CyclesBetween(uint32_t since, uint32_t now) { return now - since; }
// 1 when `time` has been reached at `now`, for deadlines less than 2^31 microseconds away.
inline int CycleReached(uint32_t time, uint32_t now) {
  return static_cast<int32_t>(now - time) >= 0;
}

// ---- Calls of the core's start-up, frame loop and shutdown into the chips -----------------

// The machine (machine.cpp): start-up and tear-down of every chip in order, reset, types.
int LoadRomSet(void);            // machine start-up; 0 when base RAM or a required ROM is missing
void FreeMachine(void);          // machine tear-down
void ResetMachine(void);
int SetCpcType(int type);        // 0 (and the machine unchanged) when the type's ROMs are missing
int GetCpcType(void);
void SetCrtcType(int type);
int GetCrtcType(void);

// CRTC: advance by n characters (microseconds); while the render-skip switch is set, nothing
// is drawn.
void CrtcClock(int n);
void SetRenderSkip(int flag);
// The routine asked at each monitor flyback whether the picture that starts is drawn (null:
// the render switch is left alone).
void CrtcSetPictureStart(int (*routine)(void));

// Gate array and renderer.
void PresentScreen(void);
int IsRendererReady(void);       // a frame buffer is allocated
void FreeFrameBuffer(void);
void SetMonitorType(int type);
int GetMonitorType(void);

// Floppy controller: once a frame, the disk light to the host.
void UpdateDiskLight(void);

// Sound events and the sound chip.
void SetSoundFormat(int rate, int bits, int channels);
void RenderSoundEvents(uint32_t frame_end, int frame_length);
void RestartSoundEvents(uint32_t frame_start);

// Printer port and Digiblaster.
void PrinterSetMethod(int method);
int GetPrinterMethod(void);
void DigiblasterFlush(void);

// YM recording: the frame's sound-chip registers.
void YmRecordFrame(void);

// Debugger: the frame loop's gate (microseconds of one executed instruction, 0 while the
// machine is held stopped) and its start-up and shutdown hooks.  DebuggerInit resets the run
// state, the run-to address and the breakpoint list for a new run.
int DebugStep(void);
void DebuggerInit(void);
void DebuggerFree(void);
