// The in-memory test host: implements the Orvane host interface (orvane_host.h) without any
// platform, for the core's tests.  Files live in a table of byte arrays; ROM resources are
// served or withheld per resource; the screen is a memory surface of 8, 16 or 32 bits per
// pixel whose pitch is wider than its width; sound goes into a ring whose write cursor (and so
// the split point of a lock) a test can force; the message pump and the console quit flag
// report quit after a given number of frames.  Every call is counted in TestHostStats.
// TestHostReset returns it all to the start state (no files, no resources, no sound).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orvane_host.h"

struct TestHostStats {
  int load_file_calls;
  int rom_requests;        // HostLoadRomResource calls
  int set_display_calls;
  int display_mode, display_width, display_height, display_depth;  // last HostSetDisplayMode
  int lock_surface_calls, unlock_surface_calls, present_calls;
  int sound_lock_calls, sound_unlock_calls;
  int pump_calls;
  int pace_calls, pace_windowed_calls;
  int disk_light_calls, disk_light_drive, disk_light_on;
  int free_calls;
  int open_files;          // handles open now
};

void TestHostReset(void);
TestHostStats* TestHostGetStats(void);

// Files (names compared without regard to case, as on Windows).
void TestHostPutFile(const std::string& path, const std::vector<uint8_t>& bytes);
void TestHostPutFile(const std::string& path, const void* bytes, size_t length);
// Null when there is no such file.
const std::vector<uint8_t>* TestHostGetFile(const std::string& path);
void TestHostRemoveFile(const std::string& path);
// While set, HostOpenFile and HostSaveFile fail (as a locked or read-only file does).
void TestHostFailFileOpen(bool fail);
// A full drive: from now on the files take at most this many more bytes in all.  A write that
// does not fit stores what fits and fails (a file opened for writing keeps that part; a fresh
// file is then not put in place); a save that does not fit fails and keeps the old file.
// -1 (the start state): no limit.
void TestHostLimitWrites(long long bytes);
// Reads a Linux or Windows path of the machine into a vector; false when it cannot be read.
bool TestHostReadRealFile(const std::string& path, std::vector<uint8_t>* bytes);

// ROM resources: type is the extension without its dot ("ROM", "CPR"), name the resource name
// ("CPC6128", "AMSDOS", "CPCPLUS", "KCC", or a stem for ROM sets 0 and 1).
void TestHostAddResource(const std::string& type, const std::string& name,
                         const std::vector<uint8_t>& bytes);
void TestHostWithholdResource(const std::string& type, const std::string& name);
int TestHostSelectedRomSet(void);
// Serves the ROM images of a folder holding amsdos.rom, cpc464.rom, cpc664.rom and
// cpc6128.rom (32 KB: OS then BASIC) as the resources "AMSDOS", "CPC464", "CPC664" and
// "CPC6128" of type "ROM"; false when one of them is missing.
bool TestHostServeRomFolder(const std::string& folder);
// Serves made-up images of the right sizes (each byte its resource's tag), for tests that need
// a machine to start but no real firmware.
void TestHostServeDummyRoms(void);

// Screen: the surface HostSetDisplayMode makes has this depth (8, 16 or 32 bits per pixel,
// 32 at start) and rows padded by pitch_padding bytes (64 at start).  HostLockSurface fails
// while lock failure is set.
void TestHostSetSurfaceFormat(int bits_per_pixel, int pitch_padding);
void TestHostFailSurfaceLock(bool fail);
std::vector<uint8_t>* TestHostSurface(void);    // the surface bytes (pitch x height)
HostSurfaceLock TestHostSurfaceInfo(void);      // pixels, width, height, pitch of the surface

// Sound: available or not, its format, the ring size and the write cursor.  A lock of n bytes
// at cursor c gives two regions when c + n passes the ring's end; the unlock moves the cursor
// on by n.  Every unlocked byte is also appended to the sound log.
void TestHostSetSound(bool available, int channels, int bits, int rate, uint32_t ring_size);
void TestHostSetSoundCursor(uint32_t cursor);
void TestHostFailSoundLock(bool fail);
const std::vector<uint8_t>& TestHostSoundRing(void);
const std::vector<uint8_t>& TestHostSoundLog(void);

// Frames: the pump (window mode) and the console quit flag (console mode) report quit from
// the frame on which the number of HostPaceFrame calls reaches n (0: never).  A per-frame
// routine, when set, runs in HostPaceFrame before the host's own work.
void TestHostQuitAfterFrames(int n);
void TestHostSetConsoleQuit(int flag);
typedef void (*TestHostFrameFn)(void* user);
void TestHostOnFrame(TestHostFrameFn routine, void* user);
// A per-pump routine, when set, runs in every HostPumpMessages (window mode's frame ends, and
// the debugger's step while the machine is stopped): a test acts there as the host's windows
// would.  When it answers non-zero the pump answers quit, and keeps answering quit from then
// on, as a closed main window does.
typedef int (*TestHostPumpFn)(void* user);
void TestHostOnPump(TestHostPumpFn routine, void* user);
// Whether HostPaceFrame calls the core's RenderFrameSound in window mode (as the Windows host
// does); on at start.
void TestHostRenderSoundOnPace(bool on);
