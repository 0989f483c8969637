// The debugger's disassemblers: Z80 instructions read from the address space as the Z80 sees
// it now (ReadMemory), and the sound-DMA instructions of the CPC+ ASIC's channels read from the
// base RAM (ReadBaseRamWord).  Each is a pair: the length of the instruction at an address and
// its text.  Used by the disassembly view model (debugger.cpp) and the host's Debugger dialog.
#pragma once

#include <cstdint>

// Longest texts (plus the terminating zero): "LD B,SET 7,(IX+#7F)" and
// "PAUSE #0031:REPEAT #0031:LOOP:INT:STOP".
enum { Z80_TEXT_MAX = 19, DMA_TEXT_MAX = 38 };

// 1 to 4 bytes.  A DD or FD prefix before an opcode without an index form (or before another
// DD, ED or FD) is an instruction of one byte by itself.
int Z80InstructionLength(uint16_t address);
// Writes the instruction's text (upper case, ended by a zero) into text, which holds at least
// Z80_TEXT_MAX + 1 characters.
void DisassembleZ80(uint16_t address, char* text);

// Every DMA instruction is one 16-bit word.
int DmaInstructionLength(uint16_t address);
// Writes the text of the word at the address (bit 0 cleared) into text (at least
// DMA_TEXT_MAX + 1 characters); returns the position just behind the terminating zero.
char* DisassembleDma(uint16_t address, char* text);
