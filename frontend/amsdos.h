// The AMSDOS file header: the 128-byte header that the CPC's disc system puts in front of
// every file other than plain ASCII text.  One validity rule for every user: the frontend's
// disk extraction tool (BASIC programs) and the emulators' ROM loaders that strip headers.
// The Orvane core, which links no part of the frontend, keeps its own copy of
// the rule (AmsdosHeaderValid, orvane/core/memory.cpp); orvane_memory_test holds the two alike.
#pragma once

#include <stdint.h>

enum {
  AMSDOS_HEADER_SIZE = 128,
  AMSDOS_USER = 0,
  AMSDOS_NAME = 1,        // 8 bytes, blank padded
  AMSDOS_EXTENSION = 9,   // 3 bytes, blank padded
  AMSDOS_TYPE = 18,       // 0 BASIC, 1 protected BASIC, 2 binary
  AMSDOS_LOGICAL_LENGTH = 24,
  AMSDOS_FILE_LENGTH = 64,  // 24 bits
  AMSDOS_CHECKSUM = 67,     // 16 bits, sum of bytes 0 to 66
  AMSDOS_CHECKSUM_BYTES = 67
};

enum { AMSDOS_TYPE_BASIC = 0, AMSDOS_TYPE_PROTECTED_BASIC = 1, AMSDOS_TYPE_BINARY = 2 };

// Sum of n unsigned bytes.
int byte_sum(const uint8_t *data, int n);
// byte_sum of header bytes 0 to 66.
int amsdos_checksum(const uint8_t *header);
// Non-zero when the first 128 of `size` bytes form a valid header: the low 16 bits of the
// checksum equal the word at offset 67.  Fewer than 128 bytes hold no header.  128 zero bytes
// pass (a type-0 header); callers that need a real header also check the type and lengths.
int amsdos_header_valid(const uint8_t *data, int size);
// Non-zero when the bytes begin with a valid header of a BASIC program (type 0 or 1), whose
// text then starts at offset 128.
int amsdos_is_basic(const uint8_t *data, int size);
