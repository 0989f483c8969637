/* arj_reader_test.cpp - tests of the ARJ reader and its decoders against archives written by
 * tools/arjpack (testdata/make_arj_fixtures.py) from files whose content is known: every method
 * read whole, in odd-sized reads and after seeks; the reader's edge cases; damaged members;
 * headers that lie; and every prefix and thousands of seeded mutations of small archives,
 * which must each end without a fault (this program also runs under ASan and UBSan).
 * Runs under Wine and natively. */
#include "arj_reader.h"
#include "core_test_stream.h"
#include "test_text_util.h"

#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vktest::slurp;
using vktest::capture;

#ifdef _WIN32
const std::string kDir = std::string("Z:") + VENNKIT_ARJ_FIXTURES;
#else
const std::string kDir = VENNKIT_ARJ_FIXTURES;
#endif

std::string fixture(const char* name)
{
    std::string s = slurp(kDir + "/" + name);
    EXPECT_FALSE(s.empty()) << "fixture " << name << " missing";
    return s;
}

int quiet(void*, const char*, ...) { return 0; }

// An archive over bytes in memory, with its messages collected.
struct Arc {
    arj_archive* a = nullptr;
    std::string messages;
    explicit Arc(const std::string& bytes, bool collect = true)
    {
        stream_table t = mem_table();
        MemStream* s = new MemStream;
        s->data = bytes;
        a = arj_open_stream(s, &t, collect ? capture : quiet, &messages);
        if (!a)
            delete s;
    }
    ~Arc() { arj_close(&a); }
    Arc(const Arc&) = delete;
    Arc& operator=(const Arc&) = delete;
};

std::vector<fs_info> list(arj_archive* a)
{
    std::vector<fs_info> v;
    fs_info info;
    void* s = arj_find_table.first(a, "", &info);
    if (!s)
        return v;
    do
        v.push_back(info);
    while (v.size() < 10000 && arj_find_table.next(s, &info) == 0);
    arj_find_table.close(s);
    return v;
}

// Reads a member whole in pieces of the given size (at most limit bytes).
std::string read_member(arj_member* m, size_t piece, size_t limit = 1 << 24)
{
    std::string out;
    std::vector<char> buf(piece);
    size_t n;
    while (out.size() < limit && (n = arj_member_read(m, buf.data(), piece)) > 0)
        out.append(buf.data(), n);
    return out;
}

std::string read_named(arj_archive* a, const char* name, size_t piece = 4096)
{
    arj_member* m = arj_member_open(a, name);
    if (!m)
        return "<missing>";
    std::string s = read_member(m, piece);
    arj_member_close(&m);
    return s;
}

struct ManifestLine {
    std::string name;
    int64_t size;
    uint32_t time, crc;
};

std::vector<ManifestLine> manifest()
{
    std::vector<ManifestLine> v;
    std::ifstream f(kDir + "/manifest.txt");
    ManifestLine l;
    while (f >> l.name >> l.size >> l.time >> l.crc)
        v.push_back(l);
    return v;
}

time_t local_time(uint32_t dos)
{
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    tm.tm_year = (int)(dos >> 25) + 80;
    tm.tm_mon = (int)(dos >> 21 & 15) - 1;
    tm.tm_mday = (int)(dos >> 16 & 31);
    tm.tm_hour = (int)(dos >> 11 & 31);
    tm.tm_min = (int)(dos >> 5 & 63);
    tm.tm_sec = (int)(dos & 31) * 2;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

}  // namespace

TEST(ArjCrc, KnownValue)
{
    EXPECT_EQ(arj_crc32(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(arj_crc32(arj_crc32(0, "1234", 4), "56789", 5), 0xCBF43926u);
}

// Each method's archive of the tree lists with the right names, sizes and times and reads
// back byte-identical: whole, in odd-sized reads, and after seeks to the middle and back.
TEST(ArjRead, EveryMethodReadsTheTree)
{
    std::vector<ManifestLine> files = manifest();
    ASSERT_EQ(files.size(), 9u);
    for (int method = 0; method <= 4; method++) {
        SCOPED_TRACE("method " + std::to_string(method));
        Arc arc(fixture(("m" + std::to_string(method) + ".arj").c_str()));
        ASSERT_NE(arc.a, nullptr);
        std::vector<fs_info> entries = list(arc.a);
        ASSERT_EQ(entries.size(), files.size());
        for (size_t i = 0; i < files.size(); i++) {
            EXPECT_EQ(entries[i].name, files[i].name);
            EXPECT_EQ(entries[i].size, files[i].size);
            EXPECT_EQ(entries[i].written, local_time(files[i].time));
            EXPECT_EQ(entries[i].attributes, (uint32_t)FS_ATTR_ARCHIVE);
        }
        for (const ManifestLine& f : files) {
            SCOPED_TRACE(f.name);
            std::string want = slurp(kDir + "/tree/" + f.name);
            ASSERT_EQ((int64_t)want.size(), f.size);
            arj_member* m = arj_member_open(arc.a, f.name.c_str());
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->header.method, method);
            EXPECT_TRUE(read_member(m, 997) == want);
            EXPECT_EQ(arj_member_read(m, (void*)"", 0), 0u);
            // The middle, after a seek back from the end.
            size_t mid = want.size() / 2 + 3;
            if (mid > want.size())
                mid = want.size();
            ASSERT_EQ(arj_member_seek(m, (int64_t)mid, FS_SEEK_SET), 0);
            EXPECT_TRUE(read_member(m, 30001) == want.substr(mid));
            // Forward from a position, and relative to the end.
            ASSERT_EQ(arj_member_seek(m, 0, FS_SEEK_SET), 0);
            std::string head = read_member(m, 5, 10);
            EXPECT_EQ(head, want.substr(0, head.size()));
            if (want.size() > 100) {
                ASSERT_EQ(arj_member_seek(m, -100, FS_SEEK_END), 0);
                EXPECT_TRUE(read_member(m, 64) == want.substr(want.size() - 100));
            }
            EXPECT_EQ(arj_member_seek(m, 1, FS_SEEK_END), -1);
            arj_member_close(&m);
        }
        // After every member was opened, listing starts at the first member again.
        EXPECT_EQ(list(arc.a).size(), files.size());
        EXPECT_EQ(arc.messages, "");
    }
}

// The reader takes the archive through a buffer of its own: reading every member of an archive
// whole, in small pieces, costs the stream a few large reads and seeks per member, not one call
// per header field or compressed byte.
TEST(ArjRead, MembersCostAFewLargeStreamCalls)
{
    struct Counted {
        static unsigned long read(void* o, void* h, void* b, unsigned long n)
        {
            ++((int*)o)[0];
            return ms_read(o, h, b, n);
        }
        static long seek(void* o, void* h, uint64_t off, int origin)
        {
            ++((int*)o)[1];
            return ms_seek(o, h, off, origin);
        }
    };
    std::vector<ManifestLine> files = manifest();
    ASSERT_FALSE(files.empty());
    for (int method : {0, 1, 4}) {
        SCOPED_TRACE("method " + std::to_string(method));
        int calls[2] = {0, 0};
        stream_table t = mem_table();
        t.opaque = calls;
        t.read = Counted::read;
        t.seek = Counted::seek;
        MemStream* s = new MemStream;
        s->data = fixture(("m" + std::to_string(method) + ".arj").c_str());
        arj_archive* a = arj_open_stream(s, &t, quiet, nullptr);
        ASSERT_NE(a, nullptr);
        for (const ManifestLine& f : files) {
            arj_member* m = arj_member_open(a, f.name.c_str());
            ASSERT_NE(m, nullptr) << f.name;
            EXPECT_EQ((int64_t)read_member(m, 100).size(), f.size) << f.name;
            arj_member_close(&m);
        }
        arj_close(&a);
        const int budget = 4 * (int)files.size() + 8;
        EXPECT_LE(calls[0], budget) << "reads";
        EXPECT_LE(calls[1], budget) << "seeks";
    }
}

TEST(ArjRead, OpensThroughAStreamTableByName)
{
    stream_table t;
    fs_fill_stdio_table(&t);
    std::string messages;
    std::string path = kDir + "/m1.arj";
    arj_archive* a = arj_open(path.c_str(), FS_MODE_READ, &t, capture, &messages);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(read_named(a, "README.TXT"), slurp(kDir + "/tree/README.TXT"));
    arj_close(&a);
    EXPECT_EQ(arj_open((kDir + "/absent.arj").c_str(), FS_MODE_READ, &t, capture, &messages),
              nullptr);
    // Bytes that are not an archive give null silently.
    std::string text = kDir + "/manifest.txt";
    EXPECT_EQ(arj_open(text.c_str(), FS_MODE_READ, &t, capture, &messages), nullptr);
    EXPECT_EQ(messages, "");
}

TEST(ArjRead, EdgeCases)
{
    {   // A program stub of 100000 bytes is passed over; one of 600000 is too long.
        Arc near(fixture("stub100k.arj"));
        ASSERT_NE(near.a, nullptr);
        EXPECT_EQ(list(near.a).size(), 1u);
        EXPECT_EQ(read_named(near.a, "INSIDE.TXT").size(), 4000u);
        Arc far(fixture("stub600k.arj"));
        EXPECT_EQ(far.a, nullptr);
    }
    {   // Bit 7 of names is cleared unless the host is 2.
        Arc arc(fixture("bit7.arj"));
        ASSERT_NE(arc.a, nullptr);
        std::vector<fs_info> e = list(arc.a);
        ASSERT_EQ(e.size(), 2u);
        EXPECT_STREQ(e[0].name, "ABC.TXT");
        EXPECT_STREQ(e[1].name, "\xC4" "EF.TXT");
        EXPECT_EQ(read_named(arc.a, "abc.txt"), "dos");
    }
    {   // Names with '\' and in lower case find members stored either way.
        Arc dos(fixture("dos.arj"));
        ASSERT_NE(dos.a, nullptr);
        EXPECT_EQ(read_named(dos.a, "games/pacman.bas").size(), 2000u);
        EXPECT_EQ(read_named(dos.a, "GAMES/PACMAN.BAS").size(), 2000u);
        Arc unix_(fixture("m1.arj"));
        EXPECT_EQ(read_named(unix_.a, "games\\arcade\\runs.bin").size(), 70001u);
    }
    {   // Method 5 yields no bytes; the member after it is unharmed.
        Arc arc(fixture("method5.arj"));
        ASSERT_NE(arc.a, nullptr);
        EXPECT_EQ(read_named(arc.a, "FIVE.BIN"), "");
        EXPECT_EQ(read_named(arc.a, "AFTER.TXT"), "after");
        EXPECT_EQ(read_named(arc.a, "NOTHERE.TXT"), "<missing>");
        EXPECT_EQ(read_named(arc.a, "AFTER.TXT"), "after");
    }
}

// Attributes: DOS bits only from DOS-family hosts; otherwise a file is 0x20, read-only when
// the owner may not write, a folder entry 0x10; garbled members carry 0x100 and do not open.
TEST(ArjRead, Attributes)
{
    Arc dos(fixture("dos.arj"));
    ASSERT_NE(dos.a, nullptr);
    std::vector<fs_info> e = list(dos.a);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].attributes, 0x21u);
    EXPECT_EQ(e[1].attributes, 0x06u);   // hidden and system; the volume bit 0x08 dropped
    EXPECT_EQ(e[2].attributes, 0x21u);   // Unix 0444: archive and read-only
    EXPECT_EQ(e[3].attributes, 0x10u);
    EXPECT_EQ(read_named(dos.a, "FOLDER"), "<missing>");

    Arc garbled(fixture("garbled.arj"));
    ASSERT_NE(garbled.a, nullptr);
    e = list(garbled.a);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].attributes, 0x120u);
    EXPECT_EQ(read_named(garbled.a, "SECRET.TXT"), "<missing>");
    EXPECT_EQ(read_named(garbled.a, "PLAIN.TXT"), "plain");
}

// A member with one flipped data byte never reads whole; its neighbours read.
TEST(ArjRead, CorruptMemberFailsItsCrc)
{
    Arc arc(fixture("flipped.arj"));
    ASSERT_NE(arc.a, nullptr);
    EXPECT_EQ(read_named(arc.a, "GOOD1.TXT").size(), 5000u);
    arj_member* m = arj_member_open(arc.a, "BAD.TXT");
    ASSERT_NE(m, nullptr);
    std::string got = read_member(m, 1000);
    EXPECT_LT(got.size(), 8000u);
    // A seek over the bad data does not make it good.
    EXPECT_EQ(arj_member_seek(m, 0, FS_SEEK_SET), 0);
    EXPECT_LT(read_member(m, 8000).size(), 8000u);
    arj_member_close(&m);
    EXPECT_NE(arc.messages.find("\n"), std::string::npos);
    EXPECT_TRUE(arc.messages.find("Bad CRC: BAD.TXT") != std::string::npos ||
                arc.messages.find("Bad file data") != std::string::npos)
        << arc.messages;
    EXPECT_EQ(read_named(arc.a, "GOOD2.TXT").size(), 3000u);
}

// A bad header ends the archive there: the members before it stay listed.
TEST(ArjRead, HeadersThatLie)
{
    struct Case {
        const char* file;
        std::vector<std::string> names;
        const char* message;
    } cases[] = {
        { "lie_first_small.arj", { "FIRST.TXT" }, "\nBad header\n" },
        { "lie_first_over.arj", { "FIRST.TXT" }, "\nBad header\n" },
        { "lie_negative.arj", { "FIRST.TXT" }, "\nHeader CRC error!\n" },
        { "lie_header_size.arj", {}, "\nBad header\n" },
        { "lie_sizes.arj", { "SHORT.TXT", "HUGE.TXT" }, "\nBad header\n" },
        { "longname.arj", { std::string(259, 'L'), std::string(259, 'M'), "SHORT.TXT" }, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Arc arc(fixture(c.file));
        ASSERT_NE(arc.a, nullptr);
        std::vector<fs_info> e = list(arc.a);
        std::vector<std::string> names;
        for (const fs_info& i : e)
            names.push_back(i.name);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(arc.messages.substr(0, strlen(c.message)), c.message);
    }
    Arc sizes(fixture("lie_sizes.arj"));
    // A stored member reads no further than its own bytes (and so never whole); a compressed
    // size past the end of the archive still lets the data that is there decode.
    EXPECT_EQ(read_named(sizes.a, "SHORT.TXT"), "0123456789");
    EXPECT_EQ(read_named(sizes.a, "HUGE.TXT").size(), 1000u);
    // The 600-character name does not fit the reader's field: it cannot be opened by its cut
    // form, while the 300-character one opens.
    Arc longname(fixture("longname.arj"));
    EXPECT_EQ(read_named(longname.a, std::string(300, 'L').c_str()), "long");
    EXPECT_EQ(read_named(longname.a, std::string(511, 'M').c_str()), "<missing>");
    EXPECT_EQ(read_named(longname.a, "SHORT.TXT"), "short");
}

namespace {

// Opens, lists and reads every member whole and after a seek; each step bounded.
void exercise(const std::string& bytes)
{
    Arc arc(bytes, false);
    if (!arc.a)
        return;
    std::vector<fs_info> e = list(arc.a);
    for (const fs_info& i : e) {
        arj_member* m = arj_member_open(arc.a, i.name);
        if (!m)
            continue;
        std::string whole = read_member(m, 1500, 1 << 18);
        if (arj_member_seek(m, (int64_t)(whole.size() / 2), FS_SEEK_SET) == 0)
            read_member(m, 777, 1 << 18);
        arj_member_close(&m);
    }
}

struct HeaderAt {
    size_t pos;
    size_t size;
};

std::vector<HeaderAt> headers_of(const std::string& b)
{
    std::vector<HeaderAt> v;
    size_t pos = 0;
    bool main_header = true;
    while (pos + 4 <= b.size()) {
        size_t size = (uint8_t)b[pos + 2] | (size_t)(uint8_t)b[pos + 3] << 8;
        if (!size)
            break;
        v.push_back({ pos, size });
        size_t data = pos + 4 + size + 4 + 2;
        uint32_t packed = 0;
        for (int k = 0; k < 4; k++)
            packed |= (uint32_t)(uint8_t)b[pos + 4 + 12 + k] << (8 * k);
        pos = data + (main_header ? 0 : packed);
        main_header = false;
    }
    return v;
}

void fix_crc(std::string& b, const HeaderAt& h)
{
    if (h.pos + 4 + h.size + 4 > b.size())
        return;
    uint32_t crc = arj_crc32(0, b.data() + h.pos + 4, h.size);
    for (int k = 0; k < 4; k++)
        b[h.pos + 4 + h.size + k] = (char)(crc >> (8 * k));
}

}  // namespace

TEST(ArjRobust, EveryPrefixEnds)
{
    for (int method = 1; method <= 4; method++) {
        std::string full = fixture(("small_m" + std::to_string(method) + ".arj").c_str());
        for (size_t n = 0; n < full.size(); n++)
            exercise(full.substr(0, n));
        exercise(full);
    }
}

TEST(ArjRobust, SeededMutationsEnd)
{
    std::mt19937 rng(20261216);
    for (int method = 1; method <= 4; method++) {
        const std::string full = fixture(("small_m" + std::to_string(method) + ".arj").c_str());
        std::vector<HeaderAt> hs = headers_of(full);
        ASSERT_EQ(hs.size(), 4u);
        for (int round = 0; round < 1000; round++) {
            std::string b = full;
            const HeaderAt& h = hs[1 + rng() % 3];
            switch (round % 4) {
            case 0:   // a header byte, the CRC fixed so the change reaches the reader
                b[h.pos + 4 + rng() % h.size] = (char)rng();
                fix_crc(b, h);
                break;
            case 1: {   // compressed bytes of a member
                size_t data = h.pos + 4 + h.size + 6;
                size_t end = h.pos + 4 + h.size + 6;
                size_t next = &h == &hs.back() ? full.size() - 4 : (&h + 1)->pos;
                end = next;
                for (int k = 0; k < 1 + (int)(rng() % 4) && end > data; k++)
                    b[data + rng() % (end - data)] ^= (char)(1 << (rng() % 8));
                break;
            }
            case 2: {   // a size field: compressed or original, small or wild
                size_t field = h.pos + 4 + (rng() % 2 ? 12 : 16);
                uint32_t v = rng() % 2 ? rng() : rng() % 5000;
                for (int k = 0; k < 4; k++)
                    b[field + k] = (char)(v >> (8 * k));
                fix_crc(b, h);
                break;
            }
            default:   // the first header size
                b[h.pos + 4] = (char)rng();
                fix_crc(b, h);
                break;
            }
            exercise(b);
        }
    }
}
