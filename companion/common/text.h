// Text routines of the companion programs: ASCII case, bounded copies and joins that fail
// instead of cutting, exact and case-blind comparison, wildcard matching and the hexadecimal
// and decimal forms that the menus, dialogs and debugger view show.
#pragma once

#include <cstddef>
#include <cstdint>

char char_upper(char c);

// Bounded copies: each fails (and leaves the output as it was) when the result with its NUL
// does not fit into size bytes.
int text_copy(char *out, size_t size, const char *text);
int text_append(char *out, size_t size, const char *text);
int text_join(char *out, size_t size, const char *first, const char *second);
// Copies count bytes of text (or fewer at its NUL) and ends them with NUL; fails when that
// does not fit.
int text_copy_part(char *out, size_t size, const char *text, size_t count);

int text_equal(const char *a, const char *b);
int text_equal_nocase(const char *a, const char *b);

// '*' matches any run of characters except a backslash; '?' any one character; other
// characters themselves with ASCII case ignored.  "*" and "*.*" match every name.
int wildcard_match(const char *pattern, const char *name);

// Hexadecimal digits (0-9, A-F, a-f) up to the first other character; gives how many were
// read (0 for none).
int hex_parse(const char *text, uint32_t *value);
// Two or four uppercase digits with a NUL after them.
void hex_format_byte(char *out, uint8_t value);
void hex_format_word(char *out, uint16_t value);
// The last width decimal digits of value (width at most 10), leading zeros shown as blanks,
// the last digit always shown; out receives width characters and a NUL.
void decimal_format(char *out, uint32_t value, int width);
