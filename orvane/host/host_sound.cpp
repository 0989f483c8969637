// DirectSound output of the Orvane Windows host, loaded at run time from "dsound.dll": one
// looping secondary buffer of ten frames of 1/50 s in 8-bit stereo at 22050 samples per second.
// The core locks each frame's bytes at the write cursor (HostLockSoundBuffer), copies its
// samples in and unlocks; the window procedure pauses the buffer in menu and size loops and
// clears it on deactivation.  Every operation does nothing while the buffer is missing (no
// sound device, or sound failed to start).
#include <windows.h>

#include <mmsystem.h>
#include <dsound.h>

#include <cstring>

#include "host_internal.h"
#include "orvane_host.h"

namespace {

// Signature of DirectSoundCreate, which is looked up by name at run time. The program therefore
// starts without dsound.dll too, and StartSound reports the failure.
typedef HRESULT(WINAPI* DirectSoundCreateFn)(LPCGUID, LPDIRECTSOUND*, LPUNKNOWN);

// All state of the output. A non-null secondary means that there is a buffer to work on, and the
// functions test it before they touch the device.
struct Sound {
  HMODULE library;
  LPDIRECTSOUND sound;
  LPDIRECTSOUNDBUFFER primary;
  LPDIRECTSOUNDBUFFER secondary;
  DWORD size;
  WAVEFORMATEX format;
  int active;
  // The parts of the current lock, kept from LockSoundBuffer until UnlockSoundBuffer must hand
  // them back. The second part is used when the locked range runs past the buffer's end and
  // continues at its start.
  void* region[2];
  DWORD length[2];
  int locked;
};

Sound g_sound = {};
// Filled only once the buffer plays; before the first successful start it is all zero.
HostSoundFormat g_host_format = {};
// Why sound output is off, for the user: the step of StartSound that failed.
const char* g_off_reason = "sound output was not started";

enum { FRAMES_PER_SECOND = 50, BUFFER_FRAMES = 10 };

template <class T>
void Release(T*& object) {
  // Resetting the pointer makes a second release do nothing, so StopSound can run after a partial
  // start or twice in a row.
  if (object) {
    object->Release();
    object = nullptr;
  }
}

void SetOutputFormat(void) {
  WAVEFORMATEX& f = g_sound.format;
  memset(&f, 0, sizeof f);
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = 2;
  f.nSamplesPerSec = 22050;
  f.wBitsPerSample = 8;
  // 2 channels * 8 bits / 8 = 2 bytes per sample pair, which makes 44100 bytes per second.
  f.nBlockAlign = (WORD)(f.nChannels * f.wBitsPerSample / 8);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
}

// Gives back whatever the earlier steps of StartSound had obtained and returns 0 for it to pass
// on.
int Fail(const char* reason) {
  StopSound();
  g_off_reason = reason;
  return 0;
}

const char kNoDirectSound[] = "DirectSound (dsound.dll) could not be loaded";
const char kNoDevice[] = "no sound device could be opened";
const char kNoBuffer[] = "the sound device would not start Orvane's output";

}  // namespace

// Returns 1 at once when the buffer already exists. After a failure it can be called again; the
// library stays loaded and is reused.
int StartSound(HWND window) {
  if (g_sound.secondary) return 1;
  if (!g_sound.library) g_sound.library = LoadLibraryA("dsound.dll");
  if (!g_sound.library) return Fail(kNoDirectSound);
  DirectSoundCreateFn create =
      (DirectSoundCreateFn)(void*)GetProcAddress(g_sound.library, "DirectSoundCreate");
  if (!create) return Fail(kNoDirectSound);
  if (create(nullptr, &g_sound.sound, nullptr) != DS_OK) {
    // Makes sure that StopSound, called by Fail, does not release a pointer the failed call may
    // have left.
    g_sound.sound = nullptr;
    return Fail(kNoDevice);
  }
  // The priority level is what allows setting the primary buffer's format below.
  if (g_sound.sound->SetCooperativeLevel(window, DSSCL_PRIORITY) != DS_OK) return Fail(kNoBuffer);
  SetOutputFormat();
  DSBUFFERDESC desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  // The primary buffer serves only to ask the device for the output format and is released again.
  // Failing here does not stop the start, since the secondary buffer carries its own format.
  if (g_sound.sound->CreateSoundBuffer(&desc, &g_sound.primary, nullptr) == DS_OK) {
    g_sound.primary->Play(0, 0, DSBPLAY_LOOPING);
    WAVEFORMATEX current = {};
    g_sound.primary->GetFormat(&current, sizeof current, nullptr);
    g_sound.primary->SetFormat(&g_sound.format);
    Release(g_sound.primary);
  } else {
    g_sound.primary = nullptr;
  }
  const WAVEFORMATEX& f = g_sound.format;
  // 1 byte * (22050 / 50 = 441) samples * 2 channels * 10 frames = 8820 bytes, or 882 bytes per
  // frame.
  g_sound.size = (DWORD)(f.wBitsPerSample / 8) * (f.nSamplesPerSec / FRAMES_PER_SECOND) *
                 f.nChannels * BUFFER_FRAMES;
  memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2;
  desc.dwBufferBytes = g_sound.size;
  desc.lpwfxFormat = &g_sound.format;
  if (g_sound.sound->CreateSoundBuffer(&desc, &g_sound.secondary, nullptr) != DS_OK) {
    g_sound.secondary = nullptr;
    return Fail(kNoBuffer);
  }
  // A new buffer's content is undefined, so it is silenced before it plays, or the loop could
  // start with noise.
  ClearSoundBuffer();
  g_sound.secondary->Play(0, 0, DSBPLAY_LOOPING);
  g_sound.active = 1;
  g_host_format.channels = f.nChannels;
  g_host_format.bits_per_sample = f.wBitsPerSample;
  g_host_format.samples_per_second = (int32_t)f.nSamplesPerSec;
  return 1;
}

// Unlocks before stopping, and releases the buffers before the DirectSound object that made them.
// The format and the library are kept.
void StopSound(void) {
  if (g_sound.secondary) {
    UnlockSoundBuffer();
    g_sound.secondary->Stop();
  }
  Release(g_sound.secondary);
  Release(g_sound.primary);
  Release(g_sound.sound);
  g_sound.active = 0;
  g_sound.size = 0;
}

// Stopping keeps the play position, so ResumeSound goes on from there. The active flag does not
// change: a paused output still counts as available to the core.
void PauseSound(void) {
  if (g_sound.secondary) g_sound.secondary->Stop();
}

void ResumeSound(void) {
  if (g_sound.secondary) g_sound.secondary->Play(0, 0, DSBPLAY_LOOPING);
}

// Silence of 8-bit PCM is the middle value 0x80 (16-bit silence is 0).
void ClearSoundBuffer(void) {
  if (!g_sound.secondary) return;
  void* a = nullptr;
  void* b = nullptr;
  DWORD na = 0, nb = 0;
  // Locks the whole buffer from offset 0, so it does not depend on the cursors. If the lock fails,
  // the old content stays.
  if (g_sound.secondary->Lock(0, g_sound.size, &a, &na, &b, &nb, 0) != DS_OK) return;
  const int fill = g_sound.format.wBitsPerSample == 8 ? 0x80 : 0;
  if (a) memset(a, fill, na);
  if (b) memset(b, fill, nb);
  g_sound.secondary->Unlock(a, na, b, nb);
}

// Holds at most one lock at a time: one still open is given back first. Sizes of 0 or above the
// whole buffer are refused.
int LockSoundBuffer(DWORD n) {
  if (!g_sound.secondary || n == 0 || n > g_sound.size) return 0;
  if (g_sound.locked) UnlockSoundBuffer();
  g_sound.region[0] = g_sound.region[1] = nullptr;
  g_sound.length[0] = g_sound.length[1] = 0;
  // With DSBLOCK_FROMWRITECURSOR the offset 0 is ignored and the range starts at the write cursor.
  // With the cursor at 8400, 882 bytes come as 420 up to the end at 8820 and 462 from the start.
  HRESULT hr = g_sound.secondary->Lock(0, n, &g_sound.region[0], &g_sound.length[0],
                                       &g_sound.region[1], &g_sound.length[1],
                                       DSBLOCK_FROMWRITECURSOR);
  // The device can take a buffer's memory away; it is restored and locked once more, with no
  // further tries.
  if (hr == DSERR_BUFFERLOST && g_sound.secondary->Restore() == DS_OK)
    hr = g_sound.secondary->Lock(0, n, &g_sound.region[0], &g_sound.length[0],
                                 &g_sound.region[1], &g_sound.length[1],
                                 DSBLOCK_FROMWRITECURSOR);
  if (hr != DS_OK) return 0;
  g_sound.locked = 1;
  return 1;
}

// Does nothing without a lock, so callers need not keep track. Both parts are given back at full
// length, however much was written.
void UnlockSoundBuffer(void) {
  if (!g_sound.secondary || !g_sound.locked) return;
  g_sound.secondary->Unlock(g_sound.region[0], g_sound.length[0], g_sound.region[1],
                            g_sound.length[1]);
  g_sound.locked = 0;
}

int IsSoundActive(void) { return g_sound.active; }
const char* SoundOffReason(void) { return g_sound.active ? nullptr : g_off_reason; }
// The three format values are 0 until a start gets as far as setting the format, and they outlast
// StopSound; the buffer size goes back to 0.
int SoundSampleRate(void) { return (int)g_sound.format.nSamplesPerSec; }
int SoundBitsPerSample(void) { return g_sound.format.wBitsPerSample; }
int SoundChannels(void) { return g_sound.format.nChannels; }
DWORD SoundBufferSize(void) { return g_sound.size; }

// 0 without a buffer, the same as for one that is stopped.
DWORD SoundBufferStatus(void) {
  DWORD status = 0;
  if (g_sound.secondary) g_sound.secondary->GetStatus(&status);
  return status;
}

// Copies from the buffer's start, not from the play position, and returns the bytes copied: the
// smaller of size and the buffer's length, or 0 when it cannot be locked.
DWORD ReadSoundBuffer(void* out, DWORD size) {
  if (!g_sound.secondary || !out) return 0;
  void* a = nullptr;
  void* b = nullptr;
  DWORD na = 0, nb = 0;
  if (g_sound.secondary->Lock(0, g_sound.size, &a, &na, &b, &nb, 0) != DS_OK) return 0;
  DWORD n = na < size ? na : size;
  memcpy(out, a, n);
  if (b && n < size) {
    const DWORD m = nb < size - n ? nb : size - n;
    memcpy((char*)out + n, b, m);
    n += m;
  }
  g_sound.secondary->Unlock(a, na, b, nb);
  return n;
}

// ---- The core's sound functions -----------------------------------------------------------

int HostSoundAvailable(void) { return g_sound.active; }
HostSoundFormat* HostGetSoundFormat(void) { return &g_host_format; }

int HostLockSoundBuffer(void** first, uint32_t* first_length, void** second,
                        uint32_t* second_length, uint32_t n) {
  // Cleared first, so that after a failed lock the core sees null and 0 instead of old pointers.
  // Each output may be null when the caller does not want it.
  if (first) *first = nullptr;
  if (first_length) *first_length = 0;
  if (second) *second = nullptr;
  if (second_length) *second_length = 0;
  if (!LockSoundBuffer(n)) return 0;
  // These point into the device's buffer and hold only until the unlock or the next lock.
  if (first) *first = g_sound.region[0];
  if (first_length) *first_length = g_sound.length[0];
  if (second) *second = g_sound.region[1];
  if (second_length) *second_length = g_sound.length[1];
  return 1;
}

void HostUnlockSoundBuffer(void) { UnlockSoundBuffer(); }
