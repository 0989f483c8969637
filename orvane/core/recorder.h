// Recording what the Orvane core plays: a WAV file of the exact sample bytes handed to the
// host's sound buffer, and a YM3 or YM5 chip-music file of the sound chip's registers 0-13,
// one record per frame.  Each recording goes into a scratch file of its own first (a new name
// in the host's temporary folder) and the target is written with its header when stopped.  A
// recording whose target could not be written is kept in its scratch file, whatever is
// recorded next, until it is saved under another name or discarded.
// The sound module feeds the WAV recorder, the sound chip notes its register writes and the
// frame loop closes each YM frame; the host's menu starts and stops recordings.
#pragma once
#include <cstdint>

// What stopping a recording came to.  Not saved: the target could not be written whole (an
// older file of that name is kept as it was).  Cut short: saved, but the temporary file stopped
// taking bytes part of the way (a full drive), so the file ends there.  None: no recording ran.
enum { RECORDING_NOT_SAVED = 0, RECORDING_SAVED = 1, RECORDING_CUT_SHORT = 2, RECORDING_NONE = 3 };

// ---- WAV ---------------------------------------------------------------------------------
void WavRecorderInit(void);
void WavSetFormat(int channels, int rate, int bits);
void* WavRecordStart(const char* target);  // the open temporary file, or null
void WavRecordWrite(const void* bytes, uint32_t length);
int WavRecordStop(void);  // a RECORDING_ result
int IsWavRecording(void);
// The recording kept after a stop that did not save it: its scratch file's name (null: none),
// a save of it to another target (a RECORDING_ result; RECORDING_NONE when none is kept; the
// scratch file goes once it is saved), and its discarding (the scratch file is deleted).
const char* WavKeptRecording(void);
int WavSaveKeptRecording(const char* target);
void WavDiscardKeptRecording(void);
void WavRecorderFree(void);

// ---- YM ----------------------------------------------------------------------------------
void YmRecorderInit(void);
void YmRecordStart(const char* target, int version);
void YmNoteRegisterWrite(int reg, uint8_t value);
void YmRecordFrame(void);
int YmRecordFinish(void);  // a RECORDING_ result
int IsYmRecording(void);
const char* YmKeptRecording(void);  // as the WAV recorder's
int YmSaveKeptRecording(const char* target);
void YmDiscardKeptRecording(void);
void YmSetSongName(const char* text);
void YmSetAuthor(const char* text);
void YmSetComment(const char* text);
const char* YmGetSongName(void);
const char* YmGetAuthor(void);
const char* YmGetComment(void);
void YmRecorderFree(void);
