// Locomotive BASIC keyword table and lister: turns a tokenised CPC BASIC program (the file's
// contents behind its 128-byte AMSDOS header) into its text listing, one program line per text
// line, as the CPC's LIST command shows it.  The batch tools list every BASIC program they
// extract with it; the run page takes the word RUN from the keyword table.
//
// Every routine takes the number of bytes it may read, so a truncated or crafted file never
// makes the lister read outside its buffer.
#ifndef TARNBOX_BASIC_LISTER_H
#define TARNBOX_BASIC_LISTER_H

#include <stddef.h>
#include <stdint.h>

// Number of entries of the keyword table: 256 one-byte tokens, then 128 two-byte tokens 0xFF n.
#define BASIC_KEYWORD_COUNT 384

// Texts indexed by token; 256 + n for the two-byte token 0xFF n.  Entries without a text hold
// the empty string.
extern const char *const basic_keywords[BASIC_KEYWORD_COUNT];

// printf-like output: (target, format, arguments) -> characters written.
typedef int (*basic_print_fn)(void *target, const char *format, ...);

// Lists every line record of the program, each followed by "\n", until a record of length 0,
// the end of the data or a bad record (length under 5 or past the end of the data).  A null
// program lists nothing.  Returns the number of lines listed.
int basic_list_program(const uint8_t *program, size_t length, const char *const *keywords,
                       basic_print_fn print, void *target);

// Lists one line record (length, line number, tokens) whose bytes number `length` at most;
// the tokens end at their zero byte or at the end of the record.  Returns the characters
// printed; 0 for a record shorter than its 4-byte header.
int basic_list_line(const uint8_t *record, size_t length, const char *const *keywords,
                    basic_print_fn print, void *target);

// Lists the token at `token`, of which `avail` bytes may be read, and stores in *out_size
// (when not null) how many bytes it occupies (never more than avail, at least 1 when avail is
// not 0).  Returns the characters printed.
int basic_list_token(size_t *out_size, const uint8_t *token, size_t avail,
                     const char *const *keywords, basic_print_fn print, void *target);

// Copies a name (characters up to and including the first one with bit 7 set, each shown with
// bit 7 cleared) into buffer (size bytes, always terminated when size > 0), reading at most
// avail bytes.  Returns the number of source bytes the name occupies (up to avail when no
// character with bit 7 set comes first); the copy is cut to size - 1 characters.
size_t basic_copy_name(const uint8_t *name, size_t avail, char *buffer, size_t size);

// The CPC's five-byte real: 32-bit little-endian mantissa (bit 31 the sign) and exponent byte.
double real5_to_double(const uint8_t *bytes);

// Formats a value as "%1.9g" with a decimal comma of the locale turned into '.'.
// Returns the length of the text.
int basic_format_real(double value, char *buffer, size_t size);

#endif
