// Orvane host interface: everything the emulation core needs from outside (files, the ROM
// images the program carries, the screen surface, the sound buffer, the message pump, the
// disk light, the frame clock and the console quit flag).  The core calls only these
// functions; the Windows host (orvane/host) implements them, and the in-memory test host
// (orvane/core/testhost) stands in for it in the core's tests.  Every function reports failure
// through its result and changes nothing else; none shows a message.
#pragma once

#include <cstdint>

// The back surface's pixel format: bits per pixel, then width, mask and shift of the red,
// green and blue fields.  One record owned by the host, refreshed by HostGetPixelFormat and
// HostLockSurface.
struct HostPixelFormat {
  int32_t bits_per_pixel;
  int32_t red_bits;
  uint32_t red_mask;
  int32_t red_shift;
  int32_t green_bits;
  uint32_t green_mask;
  int32_t green_shift;
  int32_t blue_bits;
  uint32_t blue_mask;
  int32_t blue_shift;
};

static_assert(sizeof(HostPixelFormat) == 40, "ten 32-bit fields");

// The last surface lock: valid from HostLockSurface until HostUnlockSurface.
struct HostSurfaceLock {
  void* pixels;
  int32_t width;
  int32_t height;
  int32_t pitch;  // bytes from one row to the next
};

// The sound output format (the Windows host: 2 channels, 8 bits, 22050 samples per second).
struct HostSoundFormat {
  int32_t channels;
  int32_t bits_per_sample;
  int32_t samples_per_second;
};
static_assert(sizeof(HostSoundFormat) == 12, "three 32-bit fields");

// ROM-set indexes for HostSelectRomSet: the resource name of the next ROM request.
enum {
  HOST_ROMSET_NONE = 0,
  HOST_ROMSET_NONE1 = 1,
  HOST_ROMSET_AMSDOS = 2,   // "amsdos"
  HOST_ROMSET_CPC464 = 3,   // "cpc464"
  HOST_ROMSET_CPC664 = 4,   // "cpc664"
  HOST_ROMSET_CPC6128 = 5,  // "cpc6128"
  HOST_ROMSET_CPCPLUS = 6,  // "cpcplus"
  HOST_ROMSET_KCC = 7       // "kcc"
};

// Display modes for HostSetDisplayMode.
enum { HOST_DISPLAY_WINDOWED = 1, HOST_DISPLAY_FULLSCREEN = 2 };

// HostOpenFile modes: 1 binary reading; 3 a fresh file under a unique name beside the path,
// which takes the path's place at HostCloseFile only when every write and the close succeeded
// (HostCloseFile answers 0 and the path keeps its old file otherwise; a read-only path is not
// opened); anything else creates or truncates for binary writing.
enum { HOST_FILE_READ = 1, HOST_FILE_WRITE = 2, HOST_FILE_REPLACE = 3 };

// An open host file (the Windows host's C library stream); null means none.
typedef void* HostFile;

// Files.  HostLoadFile: data null and length 0 first; a null or empty path fails; "<name.ext>"
// names a program resource (data points into it, *owned 0, never written or freed); otherwise
// the whole file in a new buffer that the caller frees with FreeIfNotNull (*owned 1).  An empty
// or unreadable file fails.  owned may be null.
int HostLoadFile(const char* path, uint8_t** data, uint32_t* length, int* owned);
HostFile HostOpenFile(const char* path, int mode);
int HostCloseFile(HostFile file);                                   // 0 for a null handle
// Closes a file opened with HOST_FILE_REPLACE without putting it in place: the fresh file is
// removed and the path keeps its old file.  Any other handle is closed as HostCloseFile does.
int HostDiscardFile(HostFile file);
uint32_t HostFileLength(HostFile file);                             // 0 for a null handle
int HostReadFile(HostFile file, void* buffer, uint32_t n);          // 1 when all n bytes read
int HostWriteFile(HostFile file, const void* buffer, uint32_t n);   // 1 when all n written
int HostSaveFile(const char* path, const void* buffer, uint32_t length);  // 0 for length 0
// A new, empty file under a name no other file has, in the host's temporary folder (a
// recording's scratch file): its name into name (size bytes at least HOST_SCRATCH_NAME); 0 when
// none can be made.  HostRemoveFile deletes a file; 0 when it could not.
enum { HOST_SCRATCH_NAME = 260 };
int HostMakeScratchFile(char* name, uint32_t size);
int HostRemoveFile(const char* path);

// ROM images: the resource of type "ext" named by the selected ROM set (or the stem for sets
// 0 and 1); stems "os" and "basic" give the first and second 16 KB of a 32 KB image.  Returns
// the data (not copied) or null.
void HostSelectRomSet(int index);
uint8_t* HostLoadRomResource(const char* name, uint8_t** data, uint32_t* length);

// Screen.
int HostSetDisplayMode(int mode, int width, int height, int depth);
HostPixelFormat* HostGetPixelFormat(void);
int HostLockSurface(void);                 // 0: the core draws nothing this frame
HostSurfaceLock* HostGetSurfaceLock(void);
void HostUnlockSurface(void);
void HostPresentSurface(void);

// Sound: n bytes of the looping buffer at its write cursor, in one or two regions.
int HostSoundAvailable(void);
HostSoundFormat* HostGetSoundFormat(void);
int HostLockSoundBuffer(void** first, uint32_t* first_length, void** second,
                        uint32_t* second_length, uint32_t n);
void HostUnlockSoundBuffer(void);

// Messages, light, frame clock.  HostPumpMessages returns 1 when the application is to quit.
// HostPaceFrame runs once per frame after its end and calls back RenderFrameSound in window
// mode.  HostConsoleQuit reads the console quit flag that the console host's control handler
// sets (read by the frame loop at frame ends only).
int HostPumpMessages(void);
void HostSetDiskLight(int drive, int on);
void HostPaceFrame(int windowed);
int HostConsoleQuit(void);

// Frees a block that the host allocated for the core, unless null.
void FreeIfNotNull(void* block);

// The console host object that the firmware text trap drives: a table of ten operations
// followed by the host's own data (a host's record begins with a ConsoleHost).
struct ConsoleHost;
struct ConsoleHostOps {
  ConsoleHost* (*create)(const char* file);
  void (*destroy)(ConsoleHost* host);
  void (*clear)(ConsoleHost* host);
  void (*set_mode)(ConsoleHost* host, int index);
  int (*get_mode)(ConsoleHost* host);
  void (*put_char)(ConsoleHost* host, int character);
  void (*printf)(ConsoleHost* host, const char* format, ...);
  void (*set_cursor)(ConsoleHost* host, int column, int row);
  int (*get_cursor)(ConsoleHost* host, int* column, int* row);
  void (*beep)(ConsoleHost* host);
};
struct ConsoleHost {
  const ConsoleHostOps* ops;
};
