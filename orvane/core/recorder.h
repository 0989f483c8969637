// Recording what the Orvane core plays: a WAV file of the exact sample bytes handed to the
// host's sound buffer, and a YM3 or YM5 chip-music file of the sound chip's registers 0-13,
// one record per frame.  Both record into a temporary file first ("wavout.tmp",
// "ymout.tmp", in the current folder) and write the target with its header when stopped.
// The sound module feeds the WAV recorder, the sound chip notes its register writes and the
// frame loop closes each YM frame; the host's menu starts and stops recordings.
#pragma once
#include <cstdint>

// ---- WAV ---------------------------------------------------------------------------------
void WavRecorderInit(const char* temporary_name);
void WavSetFormat(int channels, int rate, int bits);
void* WavRecordStart(const char* target);  // the open temporary file, or null
void WavRecordWrite(const void* bytes, uint32_t length);
void WavRecordStop(void);
int IsWavRecording(void);
void WavRecorderFree(void);

// ---- YM ----------------------------------------------------------------------------------
void YmRecorderInit(const char* temporary_name);
void YmRecordStart(const char* target, int version);
void YmNoteRegisterWrite(int reg, uint8_t value);
void YmRecordFrame(void);
void YmRecordFinish(void);
int IsYmRecording(void);
void YmSetSongName(const char* text);
void YmSetAuthor(const char* text);
void YmSetComment(const char* text);
const char* YmGetSongName(void);
const char* YmGetAuthor(void);
const char* YmGetComment(void);
void YmRecorderFree(void);
