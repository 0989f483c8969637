// Mutation run over the ZIP reader and the inflate decoder: archives and streams with random
// bytes changed, cut short or grown.  Nothing may crash or read out of bounds (the native
// build runs this under AddressSanitizer and UBSan), a refused member leaves no temp file,
// and no output exceeds its limit.
#include <gtest/gtest.h>

#include <random>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files.h"
#include "hostlayer.h"
#include "testhost.h"
#include "zip_support.h"

namespace {

// Works on a copy, so the caller's pristine bytes serve every round. One to four edits run in
// turn, each on the result of the one before; the result can be empty, or equal to the input when
// an overwrite draws the byte already there.
std::vector<uint8_t> mutate(const std::vector<uint8_t> &in, std::mt19937 &rng)
{
    std::vector<uint8_t> out = in;
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < edits && !out.empty(); ++i) {
        size_t at = rng() % out.size();
        // Draws 3 and 4 both reach the default, so overwriting a byte is twice as likely as each
        // other edit.
        switch (rng() % 5) {
        case 0:
            // With at 0 this empties the vector; the loop condition then stops before the next
            // draw would divide by a size of zero.
            out.resize(at);  // cut short
            break;
        case 1:
            out[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
            break;
        case 2:
            out.insert(out.begin() + static_cast<long>(at), static_cast<uint8_t>(rng()));
            break;
        default:
            out[at] = static_cast<uint8_t>(rng());
            break;
        }
    }
    return out;
}

TEST(ZipMutation, DamagedStreams)
{
    std::vector<uint8_t> probe;
    if (!testhost_read_real_file(zipdata("made"), &probe))
        GTEST_SKIP() << "the streams made at build time are missing";
    // The fixed seed makes a failing round come back when the same build runs again.
    std::mt19937 rng(20261216);
    const char *streams[] = {"small-dynamic", "small-fixed", "small-stored", "lengths-dynamic",
                             "far-fast", "text-huffman", "random-rle"};
    for (const char *name : streams) {
        std::vector<uint8_t> stream = real_file(std::string("streams/") + name + ".raw");
        // The part before the dash names the expected output: "small-dynamic" goes with
        // plain/small.bin.
        std::vector<uint8_t> plain = real_file(std::string("plain/") +
                                               std::string(name).substr(0, std::string(name).find('-')) + ".bin");
        ASSERT_FALSE(stream.empty()) << name;
        int rounds = stream.size() < 2000 ? 600 : 60;
        for (int round = 0; round < rounds; ++round) {
            std::vector<uint8_t> out;
            // The undamaged output fits with 16 bytes to spare, so damage that makes a stream
            // expand further runs into the limit.
            uint32_t limit = static_cast<uint32_t>(plain.size()) + 16;
            // The result is ignored because a damaged stream may still decode. Pieces of 1 to 64
            // bytes move the input boundaries from round to round.
            inflate_memory(mutate(stream, rng), &out, limit, 1 + rng() % 64);
            ASSERT_LE(out.size(), limit) << name;
        }
    }
}

TEST(ZipMutation, DamagedArchives)
{
    std::vector<uint8_t> probe;
    if (!testhost_read_real_file(zipdata("made"), &probe))
        GTEST_SKIP() << "the archives made at build time are missing";
    testhost_reset();
    host_layer_reset(0);
    temp_folder_take();
    testhost_make_folder("C:\\ARC");
    std::mt19937 rng(4711);
    const char *archives[] = {"stored.zip", "folders.zip", "level1.zip"};
    int opened = 0;
    for (const char *name : archives) {
        std::vector<uint8_t> zip = real_file(name);
        for (int round = 0; round < 40; ++round) {
            testhost_put_file("C:\\ARC\\M.ZIP", mutate(zip, rng));
            const char *members[] = {"C:\\ARC\\M.ZIP\\*.DSK", "C:\\ARC\\M.ZIP\\*.*"};
            for (const char *member : members) {
                file_handle h = file_open_any(member, FILE_MODE_READ);
                if (h) {
                    ++opened;
                    file_close_any(h);
                }
                // Holds after a refusal as well as after a close, and is checked per pattern so
                // that a leftover points to the open that made it.
                ASSERT_TRUE(testhost_files_in("C:\\TEMP\\").empty());
                ASSERT_EQ(testhost_open_handles(), 0);
            }
            // A length below the field's size means the terminator lies inside the field.
            for (int ok = zip_find_first("C:\\ARC\\M.ZIP\\*.*", 0xFFFF); ok; ok = zip_find_next())
                ASSERT_LT(strlen(find_record()->name), sizeof find_record()->name);
            ASSERT_EQ(testhost_open_handles(), 0);
        }
    }
    // Without this the test would also pass if every open were refused.
    EXPECT_GT(opened, 0);  // some mutations leave a member intact
}

}  // namespace
