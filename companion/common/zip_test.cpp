// ZIP archives and the raw inflate: archives made by Info-ZIP zip at build time read back
// byte for byte, raw deflate streams of Python's zlib decode, damaged streams and archives
// are refused without leaving temp files, and the extraction list keeps its limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files.h"
#include "hostlayer.h"
#include "testhost.h"
#include "zip_support.h"

namespace {

class Zip : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testhost_read_real_file(zipdata("made"), &scratch))
            GTEST_SKIP() << "the archives made at build time are missing (" << zipdata("made") << ")";
        testhost_reset();
        host_layer_reset(0);
        temp_folder_take();
        testhost_make_folder("C:\\ARC");
    }
    void TearDown() override
    {
        extraction_list_clear();
    }
    std::string put(const std::string &name)
    {
        std::string path = "C:\\ARC\\" + name;
        testhost_put_file(path, real_file(name));
        return path;
    }
    // Reads a whole file through file_open_any; false when it does not open.
    static bool read_any(const std::string &path, std::vector<uint8_t> *bytes)
    {
        file_handle f = file_open_any(path.c_str(), FILE_MODE_READ);
        if (!f)
            return false;
        bytes->clear();
        uint8_t buffer[5000];
        uint32_t done;
        while (file_read(f, buffer, sizeof buffer, &done) && done)
            bytes->insert(bytes->end(), buffer, buffer + done);
        file_close_any(f);
        return true;
    }
    static size_t temp_files()
    {
        return testhost_files_in("C:\\TEMP\\").size();
    }
    std::vector<uint8_t> scratch;
};

TEST_F(Zip, EveryLevelReadsBackByteForByte)
{
    struct member {
        const char *name, *plain;
    } members[] = {
        {"GAME.DSK", "plain/text.bin"},          {"TAPE.CDT", "plain/random.bin"},
        {"FOLDER\\SUB\\LEVEL.DSK", "plain/lengths.bin"}, {"FOLDER\\FAR.BIN", "plain/far.bin"},
        {"EMPTY.TXT", "plain/empty.bin"},
    };
    for (int level = 0; level <= 9; ++level) {
        std::string archive = put("level" + std::to_string(level) + ".zip");
        for (const member &m : members) {
            SCOPED_TRACE(archive + "\\" + m.name);
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(read_any(archive + "\\" + m.name, &bytes));
            EXPECT_TRUE(bytes == real_file(m.plain));
        }
    }
    EXPECT_EQ(temp_files(), 0u);
    EXPECT_EQ(testhost_open_handles(), 0);
}

TEST_F(Zip, FolderEntriesLongNamesAndComments)
{
    std::string archive = put("folders.zip");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(read_any(archive + "\\FOLDER\\SUB\\LEVEL.DSK", &bytes));
    EXPECT_TRUE(bytes == real_file("plain/lengths.bin"));
    ASSERT_TRUE(read_any(archive + "\\" + std::string(200, 'N') + ".DSK", &bytes));
    EXPECT_TRUE(bytes == real_file("plain/long.bin"));

    std::vector<std::string> names;
    for (int ok = zip_find_first((archive + "\\*.*").c_str(), 0xFFFF); ok; ok = zip_find_next()) {
        names.push_back(find_record()->name);
        EXPECT_EQ(find_record()->attributes, 0x21u);
    }
    ASSERT_EQ(names.size(), 4u);  // the two folder entries are skipped
    EXPECT_EQ(names[0], "FOLDER\\FAR.BIN");
    EXPECT_EQ(names[2], "GAME.DSK");
    names.clear();
    for (int ok = zip_find_first((archive + "\\FOLDER\\*").c_str(), 0xFFFF); ok; ok = zip_find_next())
        names.push_back(find_record()->name);
    EXPECT_EQ(names, std::vector<std::string>{"FOLDER\\FAR.BIN"});  // '*' stays in its folder
    EXPECT_EQ(testhost_open_handles(), 0);
}

TEST_F(Zip, DataDescriptorEndsTheWalk)
{
    std::string archive = put("stream.zip");
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(read_any(archive + "\\GAME.DSK", &bytes));
    EXPECT_FALSE(zip_find_first((archive + "\\*").c_str(), 0xFFFF));
    // An ordinary member before such an entry still opens; one after it is never reached.
    std::vector<uint8_t> zip;
    zip_add(zip, "FIRST.TXT", "first");
    zip_add(zip, "SECOND.TXT", "", 0x08);
    zip_add(zip, "THIRD.TXT", "third");
    zip_end(zip);
    testhost_put_file("C:\\ARC\\DESC.ZIP", zip);
    EXPECT_TRUE(read_any("C:\\ARC\\DESC.ZIP\\FIRST.TXT", &bytes));
    EXPECT_FALSE(read_any("C:\\ARC\\DESC.ZIP\\THIRD.TXT", &bytes));
    EXPECT_EQ(temp_files(), 0u);
}

TEST_F(Zip, NamesLongerThanTheBufferAreSkipped)
{
    std::vector<uint8_t> zip;
    zip_add(zip, std::string(1000, 'L') + ".DSK", "long");
    zip_add(zip, "OK.DSK", "fine");
    zip_end(zip);
    testhost_put_file("C:\\ARC\\LONG.ZIP", zip);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(read_any("C:\\ARC\\LONG.ZIP\\*.DSK", &bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "fine");
    std::vector<std::string> names;
    for (int ok = zip_find_first("C:\\ARC\\LONG.ZIP\\*", 0xFFFF); ok; ok = zip_find_next())
        names.push_back(find_record()->name);
    EXPECT_EQ(names, std::vector<std::string>{"OK.DSK"});
}

TEST_F(Zip, RawStreamsOfZlibDecode)
{
    const char *names[] = {"text", "random", "lengths", "far", "small", "empty"};
    const char *kinds[] = {"stored", "fixed", "dynamic", "fast", "huffman", "rle"};
    for (const char *name : names) {
        std::vector<uint8_t> plain = real_file(std::string("plain/") + name + ".bin");
        for (const char *kind : kinds) {
            SCOPED_TRACE(std::string(name) + "-" + kind);
            std::vector<uint8_t> stream = real_file(std::string("streams/") + name + "-" + kind + ".raw");
            ASSERT_FALSE(stream.empty());
            std::vector<uint8_t> out;
            ASSERT_TRUE(inflate_memory(stream, &out));
            EXPECT_TRUE(out == plain);
            // Input handed over in small pieces decodes the same.
            ASSERT_TRUE(inflate_memory(stream, &out, 0xFFFFFFFFu, 7));
            EXPECT_TRUE(out == plain);
        }
    }
    // One byte more than the limit allows fails.
    std::vector<uint8_t> out;
    std::vector<uint8_t> small = real_file("streams/small-dynamic.raw");
    size_t length = real_file("plain/small.bin").size();
    EXPECT_TRUE(inflate_memory(small, &out, static_cast<uint32_t>(length)));
    EXPECT_FALSE(inflate_memory(small, &out, static_cast<uint32_t>(length - 1)));
    // A stream cut short fails.
    std::vector<uint8_t> cut = real_file("streams/text-dynamic.raw");
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(inflate_memory(cut, &out));
}

// The code-length code of the hand-made dynamic blocks below: symbol 18 has the one-bit code
// 0, symbols 0 and 1 the two-bit codes 10 and 11.
bit_writer dynamic_header(int hlit, int hdist)
{
    bit_writer w;
    w.put(1, 1).put(2, 2).put(static_cast<uint32_t>(hlit), 5).put(static_cast<uint32_t>(hdist), 5).put(14, 4);
    // Lengths in the order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1.
    const int lengths[18] = {0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    for (int l : lengths)
        w.put(static_cast<uint32_t>(l), 3);
    return w;
}

void zeros(bit_writer &w, int count)
{
    while (count >= 11) {
        int n = count > 138 ? 138 : count;
        if (count - n > 0 && count - n < 11)
            n = count - 11;
        w.code(0, 1).put(static_cast<uint32_t>(n - 11), 7);
        count -= n;
    }
    for (; count > 0; --count)
        w.code(2, 2);
}

TEST_F(Zip, DamagedStreamsAreRefused)
{
    struct damaged {
        const char *what;
        std::vector<uint8_t> stream;
    };
    std::vector<damaged> cases;
    cases.push_back({"block type 3", bit_writer().put(1, 1).put(3, 2).bytes()});
    {
        bit_writer w;
        w.put(1, 1).put(0, 2).align();
        w.put(5, 16).put(0, 16);  // NLEN should be the complement of LEN
        cases.push_back({"stored LEN and NLEN disagree", w.bytes()});
    }
    cases.push_back({"HLIT above 286", bit_writer().put(1, 1).put(2, 2).put(30, 5).put(0, 5).put(0, 4).bytes()});
    cases.push_back({"HDIST above 30", bit_writer().put(1, 1).put(2, 2).put(0, 5).put(30, 5).put(0, 4).bytes()});
    {
        bit_writer w;
        w.put(1, 1).put(2, 2).put(0, 5).put(0, 5).put(0, 4);
        w.put(1, 3).put(1, 3).put(1, 3).put(1, 3);  // four one-bit codes
        cases.push_back({"over-subscribed code-length code", w.bytes()});
    }
    {
        bit_writer w;
        w.put(1, 1).put(2, 2).put(0, 5).put(0, 5).put(0, 4);
        w.put(1, 3).put(0, 3).put(0, 3).put(0, 3);  // a single one-bit code
        cases.push_back({"incomplete code-length code", w.bytes()});
    }
    {
        bit_writer w;
        w.put(1, 1).put(2, 2).put(0, 5).put(0, 5).put(0, 4);
        w.put(1, 3).put(0, 3).put(0, 3).put(1, 3);  // 0 is code 0, 16 is code 1
        w.code(1, 1).put(0, 2);                     // repeat with nothing before it
        cases.push_back({"repeat of no previous length", w.bytes()});
    }
    {
        bit_writer w = dynamic_header(0, 0);  // 257 + 1 lengths
        w.code(0, 1).put(127, 7).code(0, 1).put(127, 7);  // 276 zeros
        cases.push_back({"repeats past HLIT + HDIST", w.bytes()});
    }
    {
        bit_writer w = dynamic_header(0, 0);
        zeros(w, 258);
        cases.push_back({"no end-of-block code", w.bytes()});
    }
    {
        bit_writer w = dynamic_header(0, 0);
        zeros(w, 256);
        w.code(3, 2);  // end of block alone: an incomplete literal/length code
        w.code(3, 2);
        w.code(0, 1).code(0, 1);
        cases.push_back({"incomplete literal/length code", w.bytes()});
    }
    {
        bit_writer w = dynamic_header(0, 0);
        zeros(w, 254);
        w.code(3, 2).code(3, 2).code(3, 2);  // three one-bit codes
        w.code(3, 2);
        cases.push_back({"over-subscribed literal/length code", w.bytes()});
    }
    {
        bit_writer w = dynamic_header(0, 2);
        zeros(w, 255);
        w.code(3, 2).code(3, 2);             // a complete literal/length code
        w.code(3, 2).code(3, 2).code(3, 2);  // three one-bit distance codes
        cases.push_back({"over-subscribed distance code", w.bytes()});
    }
    cases.push_back({"length code 286", bit_writer().put(1, 1).put(1, 2).fixed(65).fixed(286).bytes()});
    cases.push_back({"length code 287", bit_writer().put(1, 1).put(1, 2).fixed(65).fixed(287).bytes()});
    cases.push_back({"distance code 30", bit_writer().put(1, 1).put(1, 2).fixed(65).fixed(257).code(30, 5).fixed(256).bytes()});
    cases.push_back({"distance code 31", bit_writer().put(1, 1).put(1, 2).fixed(65).fixed(257).code(31, 5).fixed(256).bytes()});
    cases.push_back({"distance beyond the output", bit_writer().put(1, 1).put(1, 2).fixed(65).fixed(257).code(1, 5).fixed(256).bytes()});
    cases.push_back({"no last block", bit_writer().put(0, 1).put(1, 2).fixed(65).fixed(256).bytes()});
    cases.push_back({"empty input", {}});
    for (const damaged &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> out;
        EXPECT_FALSE(inflate_memory(c.stream, &out));
    }

    // Controls built the same way: a distance equal to the output so far, and the single
    // one-bit distance code the format allows.
    std::vector<uint8_t> out;
    ASSERT_TRUE(inflate_memory(bit_writer().put(1, 1).put(1, 2).fixed(65).fixed(257).code(0, 5).fixed(256).bytes(), &out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "AAAA");
    bit_writer w = dynamic_header(0, 0);
    zeros(w, 65);
    w.code(3, 2);  // 'A': one bit
    zeros(w, 190);
    w.code(3, 2);  // end of block: one bit
    w.code(3, 2);  // the only distance code: one bit
    w.code(0, 1).code(0, 1).code(1, 1);
    ASSERT_TRUE(inflate_memory(w.bytes(), &out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "AA");
}

TEST_F(Zip, DamagedMembersLeaveNoTempFile)
{
    std::vector<uint8_t> zip;
    zip_add(zip, "BAD.DSK", "some data", 0, 1);  // the CRC does not match
    zip_end(zip);
    testhost_put_file("C:\\ARC\\CRC.ZIP", zip);
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(read_any("C:\\ARC\\CRC.ZIP\\BAD.DSK", &bytes));
    EXPECT_EQ(temp_files(), 0u);

    // A deflated member with a damaged byte in its data.
    std::vector<uint8_t> level9 = real_file("level9.zip");
    ASSERT_GT(level9.size(), 200u);
    level9[100] ^= 0x55;
    testhost_put_file("C:\\ARC\\HURT.ZIP", level9);
    EXPECT_FALSE(read_any("C:\\ARC\\HURT.ZIP\\GAME.DSK", &bytes));
    EXPECT_EQ(temp_files(), 0u);
    EXPECT_EQ(testhost_open_handles(), 0);
}

TEST_F(Zip, PathsThroughArchives)
{
    std::string archive = put("level9.zip");
    std::vector<uint8_t> bytes;
    // A member pattern with wildcards opens the first match.
    ASSERT_TRUE(read_any(archive + "\\*.DSK", &bytes));
    EXPECT_TRUE(bytes == real_file("plain/text.bin"));
    ASSERT_TRUE(read_any(archive + "\\folder\\sub\\level.dsk", &bytes));  // case ignored
    // Only for reading.
    EXPECT_EQ(file_open_any((archive + "\\GAME.DSK").c_str(), FILE_MODE_READ_WRITE), 0u);
    EXPECT_EQ(file_open_any((archive + "\\GAME.DSK").c_str(), FILE_MODE_WRITE), 0u);
    // No such member; a missing file in an existing folder; nothing that exists at all.
    EXPECT_FALSE(read_any(archive + "\\NONE.DSK", &bytes));
    EXPECT_FALSE(read_any("C:\\ARC\\NONE.DSK", &bytes));
    EXPECT_FALSE(read_any("C:\\ARC\\SUB\\NONE.DSK", &bytes));
    EXPECT_FALSE(read_any("Q:\\NOWHERE\\X", &bytes));
    EXPECT_FALSE(read_any("NOSLASH", &bytes));
    EXPECT_EQ(temp_files(), 0u);
}

TEST_F(Zip, ExtractionListAndTempNumbers)
{
    std::string archive = put("stored.zip") + "\\GAME.DSK";
    file_handle first = file_open_any(archive.c_str(), FILE_MODE_READ);
    file_handle second = file_open_any(archive.c_str(), FILE_MODE_READ);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(testhost_files_in("C:\\TEMP\\"), (std::vector<std::string>{"C:\\TEMP\\0000", "C:\\TEMP\\0001"}));
    file_close_any(first);
    EXPECT_EQ(testhost_files_in("C:\\TEMP\\"), std::vector<std::string>{"C:\\TEMP\\0001"});
    file_handle third = file_open_any(archive.c_str(), FILE_MODE_READ);
    ASSERT_NE(third, 0u);
    EXPECT_EQ(testhost_files_in("C:\\TEMP\\").size(), 2u);
    EXPECT_NE(testhost_file("C:\\TEMP\\0000"), nullptr);  // the number is reused

    // Eight at once; the ninth fails and leaves nothing behind.
    std::vector<file_handle> open = {second, third};
    for (int i = 2; i < EXTRACTION_SLOTS; ++i) {
        file_handle h = file_open_any(archive.c_str(), FILE_MODE_READ);
        ASSERT_NE(h, 0u);
        open.push_back(h);
    }
    EXPECT_EQ(file_open_any(archive.c_str(), FILE_MODE_READ), 0u);
    EXPECT_EQ(temp_files(), 8u);
    file_close_any(open.back());
    open.pop_back();
    EXPECT_NE(file_open_any(archive.c_str(), FILE_MODE_READ), 0u);

    // At exit every entry is closed and deleted.
    extraction_list_clear();
    EXPECT_EQ(temp_files(), 0u);
    EXPECT_EQ(testhost_open_handles(), 0);
}

TEST_F(Zip, TempFilesNeverReplaceOthers)
{
    testhost_put_text("C:\\TEMP\\0000", "someone else's");
    std::string archive = put("stored.zip") + "\\TAPE.CDT";
    file_handle h = file_open_any(archive.c_str(), FILE_MODE_READ);
    ASSERT_NE(h, 0u);
    EXPECT_NE(testhost_file("C:\\TEMP\\0001"), nullptr);
    const std::vector<uint8_t> *other = testhost_file("C:\\TEMP\\0000");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(std::string(other->begin(), other->end()), "someone else's");
    file_close_any(h);
    EXPECT_NE(testhost_file("C:\\TEMP\\0000"), nullptr);  // only our own file is deleted
}

}  // namespace
