// The AMSDOS file header test shared by the extraction tool and the ROM loaders (amsdos.h).
#include "amsdos.h"

int byte_sum(const uint8_t *data, int n) {
  int sum = 0;
  for (int i = 0; i < n; i++) sum += data[i];
  return sum;
}

int amsdos_checksum(const uint8_t *header) { return byte_sum(header, AMSDOS_CHECKSUM_BYTES); }

int amsdos_header_valid(const uint8_t *data, int size) {
  if (!data || size < AMSDOS_HEADER_SIZE) return 0;
  int stored = data[AMSDOS_CHECKSUM] | (data[AMSDOS_CHECKSUM + 1] << 8);
  return (amsdos_checksum(data) & 0xFFFF) == stored;
}

int amsdos_is_basic(const uint8_t *data, int size) {
  if (!amsdos_header_valid(data, size)) return 0;
  return data[AMSDOS_TYPE] == AMSDOS_TYPE_BASIC || data[AMSDOS_TYPE] == AMSDOS_TYPE_PROTECTED_BASIC;
}
