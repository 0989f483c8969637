// Tests of the AMSDOS header rule.
#include "amsdos.h"

#include <gtest/gtest.h>
#include <string.h>

namespace {

void seal(uint8_t *h) {
  int sum = amsdos_checksum(h);
  h[67] = (uint8_t)(sum & 0xFF);
  h[68] = (uint8_t)((sum >> 8) & 0xFF);
}

TEST(Amsdos, ChecksumRuleOnATableOfHeaders) {
  uint8_t zeros[128] = {0};
  // 128 zero bytes are a valid type-0 header: callers needing a real one check more.
  EXPECT_TRUE(amsdos_header_valid(zeros, 128));
  EXPECT_TRUE(amsdos_is_basic(zeros, 128));
  EXPECT_FALSE(amsdos_header_valid(zeros, 127));  // too short to hold a header

  uint8_t h[128];
  memset(h, 0, sizeof h);
  memcpy(h + 1, "GAME    BAS", 11);
  h[18] = 0;
  h[24] = 0x34;
  h[25] = 0x12;
  h[64] = 0x34;
  h[65] = 0x12;
  seal(h);
  EXPECT_TRUE(amsdos_is_basic(h, 128));
  h[18] = 2;
  seal(h);
  EXPECT_TRUE(amsdos_header_valid(h, 128));
  EXPECT_FALSE(amsdos_is_basic(h, 128));
  h[18] = 1;
  seal(h);
  EXPECT_TRUE(amsdos_is_basic(h, 128));
  h[100] ^= 1;  // outside the summed bytes: still valid
  EXPECT_TRUE(amsdos_header_valid(h, 128));
  h[5] ^= 1;
  EXPECT_FALSE(amsdos_header_valid(h, 128));

  // byte_sum keeps the whole sum; 67 bytes can reach at most 17085, so the 16-bit comparison
  // never drops a carry for a header, but the rule masks all the same.
  uint8_t ff[300];
  memset(ff, 0xFF, sizeof ff);
  EXPECT_EQ(300 * 255, byte_sum(ff, 300));
  EXPECT_EQ(67 * 255, amsdos_checksum(ff));
  ff[67] = (uint8_t)(67 * 255 & 0xFF);
  ff[68] = (uint8_t)(67 * 255 >> 8);
  EXPECT_TRUE(amsdos_header_valid(ff, 128));

  // A text file whose bytes 67 and 68 happen to hold the sum of its first 67 is taken for a
  // headed file.
  uint8_t text[128];
  memset(text, 'A', sizeof text);
  int sum = 67 * 'A';
  text[67] = (uint8_t)(sum & 0xFF);
  text[68] = (uint8_t)(sum >> 8);
  EXPECT_TRUE(amsdos_header_valid(text, 128));
}

}  // namespace
