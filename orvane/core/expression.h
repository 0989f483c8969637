// The debugger's two small text parsers: expressions that the host's "Enter Equation" dialog
// turns into an address (numbers in decimal, #hex and %binary, register names, + - * / & | and
// parentheses), and the byte patterns with wildcards that the memory search looks for.
// Called by the host's debugger windows; reads the Z80's registers and the ASIC's DMA channels.
#pragma once

#include <cstdint>

enum { SEARCH_PATTERN_MAX = 16 };

// The value of the text, in 32-bit arithmetic that wraps; register names read their value now.
// Any text gives a value: a missing operand counts as 0, a character that starts nothing is
// passed over.
int32_t EvaluateExpression(const char* text);

// Fills count (0 to 16) and hands back the pattern's values and masks (0xFF must match, 0 any
// byte), which stay valid until the next call.
void ParseSearchPattern(const char* text, int* count, const uint8_t** values,
                        const uint8_t** masks);
