// RIFF chunk access: walking, finding and bounds of chunks in a memory form.
#include "riff.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

void PutChunk(std::vector<uint8_t>& v, const char* id, const std::vector<uint8_t>& data) {
  v.insert(v.end(), id, id + 4);
  Put32(v, static_cast<uint32_t>(data.size()));
  v.insert(v.end(), data.begin(), data.end());
}

// A form whose length field counts everything after its first 8 bytes.
std::vector<uint8_t> Form(const std::vector<std::pair<const char*, std::vector<uint8_t>>>& chunks) {
  std::vector<uint8_t> v = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'T', 'E', 'S', 'T'};
  for (const auto& c : chunks) PutChunk(v, c.first, c.second);
  RiffSetChunkLength(v.data(), static_cast<uint32_t>(v.size() - 8));
  return v;
}

TEST(Riff, HeaderFieldsAndWalk) {
  std::vector<uint8_t> f = Form({{"abcd", {1, 2, 3}}, {"efgh", {9}}});
  EXPECT_EQ(RiffChunkId(f.data()), RiffId('R', 'I', 'F', 'F'));
  EXPECT_EQ(RiffChunkLength(f.data()), f.size() - 8);
  uint8_t* first = RiffFirstChunk(f.data());
  EXPECT_EQ(first, f.data() + 12);
  EXPECT_EQ(RiffChunkId(first), RiffId('a', 'b', 'c', 'd'));
  EXPECT_EQ(RiffChunkData(first)[2], 3);
  // Odd length: the next chunk starts at the very next byte, no pad.
  uint8_t* second = RiffNextChunk(first);
  EXPECT_EQ(second, f.data() + 12 + 8 + 3);
  EXPECT_EQ(RiffChunkId(second), RiffId('e', 'f', 'g', 'h'));
  EXPECT_EQ(RiffFindChunk(f.data(), RiffId('e', 'f', 'g', 'h')), second);
  EXPECT_EQ(RiffFindChunk(f.data(), RiffId('n', 'o', 'n', 'e')), nullptr);
  EXPECT_EQ(RiffChunksInside(f.data(), static_cast<uint32_t>(f.size())), 1);
}

TEST(Riff, EmptyFormFindsNothing) {
  std::vector<uint8_t> f = Form({});
  ASSERT_EQ(f.size(), 12u);
  EXPECT_EQ(RiffFindChunk(f.data(), RiffId('T', 'E', 'S', 'T')), nullptr);
  EXPECT_EQ(RiffChunksInside(f.data(), 12), 1);
  EXPECT_EQ(RiffChunksInside(f.data(), 8), 0);
}

TEST(Riff, ChunksInsideRejectsOverrunsAndTruncatedHeaders) {
  std::vector<uint8_t> f = Form({{"abcd", {1, 2, 3, 4}}, {"last", {5, 6}}});
  const uint32_t size = static_cast<uint32_t>(f.size());
  EXPECT_EQ(RiffChunksInside(f.data(), size), 1);
  EXPECT_EQ(RiffChunksInside(f.data(), size - 1), 0);  // last chunk runs past the end
  EXPECT_EQ(RiffChunksInside(f.data(), 12 + 8 + 4 + 3), 0);  // a header cut short
  // A declared length near 4 GB must not wrap the walk around.
  RiffSetChunkLength(f.data() + 12, 0xFFFFFFF8u);
  EXPECT_EQ(RiffChunksInside(f.data(), size), 0);
}

}  // namespace
