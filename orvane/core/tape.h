// The Orvane core's cassette: a TZX/CDT tape image played as pulses from its blocks (tape
// source 1), or a VOC or WAV recording played sample by sample (source 0).  The PPI's port B
// read (ppi.cpp) asks TapeReadBit or SampleTapeReadBit for the level while the tape motor runs;
// the host's tape menu loads, rewinds and removes tapes; the machine start-up builds the bit
// table and its tear-down frees the image and closes the sample.
#pragma once

#include <cstdint>

// Checks a TZX/CDT image in memory: the signature and a walk over every block by its length,
// which must end exactly at the end of the file.  1 valid, 0 not.
int TapeValidate(const uint8_t* data, uint32_t length);
int TapeLoad(const char* path);
void TapeRewind(void);
void TapeRemove(void);
// The level after `cycles` more cycles of the 4 MHz clock (1 without an image).
int TapeReadBit(uint32_t cycles);
int TapeAtEnd(void);
void TapeBuildBitTable(void);
// Each bit of a byte doubled: the pulse pattern of the byte's data pulses.
uint16_t TapeBitPattern(uint8_t byte);

int OpenTapeSample(const char* path);
void CloseTapeSample(void);
// The level of the sampled recording at `now` (microseconds), `previous` being the last read.
int SampleTapeReadBit(uint32_t previous, uint32_t now);
