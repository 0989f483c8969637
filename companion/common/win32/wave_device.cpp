// The wave-out device table of the companion programs over the system's wave-out functions
// (wave.h): headers are the system's WAVEHDR records kept in the ring, and finished buffers
// arrive as MM_WOM_DONE at the main window (CALLBACK_WINDOW).
#include <windows.h>
#include <mmsystem.h>

#include "win32_host.h"

// Turns the device calls of the wave output into wave-out calls on one handle that travels as a
// plain integer. The order is open, then prepare and write for a buffer, unprepare once it has
// finished, and reset before close. The window handle is taken at open, so the main window must
// already exist for finished buffers to be reported. Results other than zero are the system's own
// error codes, passed on unchanged.
static_assert(sizeof(WAVEHDR) <= WAVE_HEADER_SIZE, "a wave header fits its slot in the ring");

namespace {

HWAVEOUT out(uintptr_t handle)
{
    return reinterpret_cast<HWAVEOUT>(handle);
}

uint32_t device_count(void)
{
    return waveOutGetNumDevs();
}

uint32_t open(uint32_t device, const wave_format *format, uintptr_t *handle)
{
    WAVEFORMATEX f = {};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = format->channels;
    f.nSamplesPerSec = format->rate;
    f.wBitsPerSample = format->bits;
    // The block size comes first because the byte rate needs it: 2 channels of 16 bits give 4
    // bytes, and at 22050 samples a second 88200 bytes.
    f.nBlockAlign = static_cast<WORD>(format->channels * format->bits / 8);
    f.nAvgBytesPerSec = format->rate * f.nBlockAlign;
    HWAVEOUT h = nullptr;
    MMRESULT r = waveOutOpen(&h, device, &f, static_cast<DWORD_PTR>(video_window()), 0, CALLBACK_WINDOW);
    // On failure the caller's handle is left untouched.
    if (r != MMSYSERR_NOERROR)
        return r;
    *handle = reinterpret_cast<uintptr_t>(h);
    return 0;
}

void header_init(void *header)
{
    WAVEHDR *h = static_cast<WAVEHDR *>(header);
    ZeroMemory(h, sizeof *h);
    // A fresh header reads as finished, so a test of the done flag sees the slot as free before
    // its first use.
    h->dwFlags = WHDR_DONE;
}

uint32_t prepare(uintptr_t handle, void *header, void *data, uint32_t bytes)
{
    WAVEHDR *h = static_cast<WAVEHDR *>(header);
    h->lpData = static_cast<LPSTR>(data);
    h->dwBufferLength = bytes;
    // The system wants the flags zero before preparing; this also clears the done mark set by
    // header_init or an earlier round.
    h->dwFlags = 0;
    h->dwLoops = 0;
    return waveOutPrepareHeader(out(handle), h, sizeof *h);
}

// Fails while the buffer is still queued in the device.
uint32_t unprepare(uintptr_t handle, void *header)
{
    return waveOutUnprepareHeader(out(handle), static_cast<WAVEHDR *>(header), sizeof(WAVEHDR));
}

uint32_t write(uintptr_t handle, void *header)
{
    return waveOutWrite(out(handle), static_cast<WAVEHDR *>(header), sizeof(WAVEHDR));
}

uint32_t pause(uintptr_t handle) { return waveOutPause(out(handle)); }
uint32_t restart(uintptr_t handle) { return waveOutRestart(out(handle)); }
uint32_t reset(uintptr_t handle) { return waveOutReset(out(handle)); }
uint32_t close(uintptr_t handle) { return waveOutClose(out(handle)); }

// Filled by position, so the order must match the fields of wave_out_ops.
const wave_out_ops kDevice = {
    device_count, open, header_init, prepare, unprepare, write, pause, restart, reset, close,
};

}  // namespace

const wave_out_ops *win32_wave_device(void)
{
    return &kDevice;
}
