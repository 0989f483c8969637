// PNG reading of pictures made by Pillow and ImageMagick (every colour type, bit depth and
// interlace, with their expected colours), crafted files that must be refused, text chunks,
// the writer's palette decision and half-width sampling read back, and the clipboard copy.
// The writer's files are also checked by pngcheck in the native step frontend_png_pngcheck.
#include "png_picture.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <zlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Wrapping PNG_FIXTURES in std::string first makes the + join text; two plain literals or pointers
// could not be added this way.
std::string fixture(const std::string &name)
{
    return std::string(PNG_FIXTURES) + "/" + name;
}

std::string written(const std::string &name)
{
    // The result is ignored because the call also fails when the folder is already there. It makes
    // one level only, so the parent folder must exist.
    CreateDirectoryA(PNG_WRITTEN, nullptr);
    return std::string(PNG_WRITTEN) + "/" + name;
}

// Binary mode keeps CR LF pairs and 0x1A bytes as they are stored. A file that cannot be opened
// gives an empty string, which the callers notice by checking the size before they index into it.
std::string read_all(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// A snapshot of a DIB section for pixel checks. ds.dsBm.bmBits still points into the bitmap's own
// memory, so a view must not be used after DeleteObject on that bitmap.
struct dib_view {
    DIBSECTION ds;
    RGBQUAD table[256];
    UINT table_size;
};

bool view_of(HBITMAP bmp, dib_view *v)
{
    // GetObject returns the number of bytes it filled in. For a bitmap that is not a DIB section
    // it fills only the smaller BITMAP part, so comparing with the full size tells the two kinds
    // apart.
    if (GetObjectA(bmp, sizeof v->ds, &v->ds) != (int)sizeof v->ds)
        return false;
    // The colour table can be read only through a device context that has the bitmap selected. The
    // old object goes back before DeleteDC, since a bitmap still selected in a context cannot be
    // deleted by the caller later.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    // The return value is the number of entries copied; it is 0 for a 24-bit bitmap, which has no
    // table. Entries from table_size on are not set.
    v->table_size = GetDIBColorTable(dc, 0, 256, v->table);
    SelectObject(dc, old);
    DeleteDC(dc);
    return true;
}

// The colour of the pixel at (x, y), rows counted from the top, resolved through the table.
void pixel_at(const dib_view &v, int x, int y, uint8_t rgb[3])
{
    const BITMAPINFOHEADER &h = v.ds.dsBmih;
    // DIB rows are padded to whole groups of 4 bytes. Five 4-bit pixels need 20 bits: (20 + 31) /
    // 32 * 4 = 4 bytes. Three 24-bit pixels need 72 bits: 103 / 32 * 4 = 12 bytes.
    int stride = (h.biBitCount * h.biWidth + 31) / 32 * 4;
    // Rows lie bottom-up in memory, so with a height of 3 the top row y = 0 is stored as row 2.
    // This holds only while biHeight is positive.
    const uint8_t *row = (const uint8_t *)v.ds.dsBm.bmBits + (size_t)(h.biHeight - 1 - y) * stride;
    if (h.biBitCount == 24) {
        // 24-bit DIB pixels are stored blue, green, red, so the order is turned round here.
        rgb[0] = row[3 * x + 2];
        rgb[1] = row[3 * x + 1];
        rgb[2] = row[3 * x];
        return;
    }
    unsigned index = 0;
    // The leftmost pixel sits in the highest bits of its byte. At 1 bit, x = 10 is byte 1 shifted
    // right by 5; at 4 bits, x = 3 is the low half of byte 1.
    switch (h.biBitCount) {
    case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
    case 4: index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15; break;
    case 8: index = row[x]; break;
    }
    rgb[0] = v.table[index].rgbRed;
    rgb[1] = v.table[index].rgbGreen;
    rgb[2] = v.table[index].rgbBlue;
}

// The manifest stands for the whole fixture set: when it is absent, the tests that need fixtures
// are skipped rather than failed.
bool have_fixtures()
{
    return GetFileAttributesA(fixture("manifest.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

TEST(PngRead, PicturesFromPillowAndImageMagick)
{
    if (!have_fixtures())
        GTEST_SKIP() << "PNG fixtures were not made (python3-pil and imagemagick are needed)";
    std::ifstream manifest(fixture("manifest.txt"));
    std::string name;
    int width, height, bpp, table, count = 0;
    // Each record is a name without extension, width, height, bits per pixel and colour table
    // size. The loop ends at the end of the file or at the first field that does not parse, which
    // is why the count is checked afterwards.
    while (manifest >> name >> width >> height >> bpp >> table) {
        SCOPED_TRACE(name);
        count++;
        HBITMAP bmp = png_load_bitmap(fixture(name + ".png").c_str(), nullptr, nullptr);
        ASSERT_NE(bmp, nullptr);
        dib_view v;
        ASSERT_TRUE(view_of(bmp, &v));
        const BITMAPINFOHEADER &h = v.ds.dsBmih;
        EXPECT_EQ(h.biWidth, width);
        EXPECT_EQ(h.biHeight, height);  // bottom-up
        EXPECT_EQ(h.biBitCount, bpp);
        EXPECT_EQ(h.biCompression, (DWORD)BI_RGB);
        EXPECT_EQ(v.table_size, (UINT)table);
        std::string rgb = read_all(fixture(name + ".rgb"));
        // The reference holds three bytes per pixel, top row first. Its size must be right before
        // the loops below index into it.
        ASSERT_EQ(rgb.size(), (size_t)width * height * 3);
        int wrong = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                uint8_t got[3];
                pixel_at(v, x, y, got);
                const uint8_t *want = (const uint8_t *)rgb.data() + 3 * (y * width + x);
                // The comparison comes first, so wrong counts mismatches only. The first three are
                // described and the rest just counted, which keeps one bad picture from flooding
                // the output.
                if (memcmp(got, want, 3) && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << (int)got[0] << ","
                                  << (int)got[1] << "," << (int)got[2] << " not "
                                  << (int)want[0] << "," << (int)want[1] << "," << (int)want[2];
            }
        EXPECT_EQ(wrong, 0);
        DeleteObject(bmp);
    }
    // Without this, an empty manifest or one that stops parsing early would pass with few or no
    // pictures compared.
    EXPECT_GE(count, 17);
}

TEST(PngRead, GreyRampsAndUnusedEntries)
{
    if (!have_fixtures())
        GTEST_SKIP() << "PNG fixtures were not made";
    // levels is the number of grey steps and size the length of the table. They differ for
    // grey2.png, whose four greys are expected in a 16-entry table because its pixels end up 4
    // bits wide.
    struct Case {
        const char *name;
        int levels, size;
    } cases[] = {{"grey2.png", 4, 16}, {"grey16.png", 256, 256}, {"grey1.png", 2, 2}};
    for (const Case &c : cases) {
        HBITMAP bmp = png_load_bitmap(fixture(c.name).c_str(), nullptr, nullptr);
        ASSERT_NE(bmp, nullptr) << c.name;
        dib_view v;
        ASSERT_TRUE(view_of(bmp, &v));
        ASSERT_EQ(v.table_size, (UINT)c.size);
        for (int i = 0; i < c.size; i++) {
            // Greys are spread evenly from 0 to 255: four levels give 0, 85, 170 and 255, two give
            // 0 and 255, and 256 give i itself. Entries past the last level must be black.
            int want = i < c.levels ? i * 255 / (c.levels - 1) : 0;
            EXPECT_EQ(v.table[i].rgbRed, want) << c.name << " " << i;
            EXPECT_EQ(v.table[i].rgbBlue, want) << c.name << " " << i;
        }
        DeleteObject(bmp);
    }
}

TEST(PngRead, TextChunks)
{
    if (!have_fixtures())
        GTEST_SKIP() << "PNG fixtures were not made";
    // description starts as "unset" and is expected back unchanged, so a buffer the reader left
    // alone can be told from one it emptied.
    char title[PNG_TEXT_MAX + 1] = "", author[PNG_TEXT_MAX + 1] = "",
         description[PNG_TEXT_MAX + 1] = "unset", software[PNG_TEXT_MAX + 1] = "";
    char *texts[4] = {title, author, description, software};
    HBITMAP bmp = png_load_bitmap(fixture("texts.png").c_str(), nullptr, texts);
    ASSERT_NE(bmp, nullptr);
    DeleteObject(bmp);
    EXPECT_STREQ(title, "Lower case key");
    // Eighty characters fill PNG_TEXT_MAX exactly; the terminator takes the 81st byte of the
    // buffer.
    EXPECT_EQ(std::string(author), std::string(80, 'A'));
    EXPECT_STREQ(description, "unset");
    EXPECT_STREQ(software, "Pillow");
    // Buffers left out are skipped.
    char only[PNG_TEXT_MAX + 1] = "";
    char *some[4] = {nullptr, nullptr, nullptr, only};
    bmp = png_load_bitmap(fixture("texts.png").c_str(), nullptr, some);
    ASSERT_NE(bmp, nullptr);
    DeleteObject(bmp);
    EXPECT_STREQ(only, "Pillow");
}

TEST(PngRead, BadFilesAreRefused)
{
    if (!have_fixtures())
        GTEST_SKIP() << "PNG fixtures were not made";
    // manifest.txt is known to exist at this point, so it opens but is not a PNG and must be
    // refused by its content, not by a failed open.
    for (const char *name : {"huge_dimensions.png", "huge_width.png", "huge_bytes.png",
                             "overflow_32bit.png", "truncated.png", "bad_crc.png",
                             "manifest.txt", "missing.png"})
        EXPECT_EQ(png_load_bitmap(fixture(name).c_str(), nullptr, nullptr), nullptr) << name;
}

// A chunk declaring 2 GB in a file of a few bytes (any title picture of a package may be
// one): libpng must never be asked to take the chunk in one piece, which it would allocate
// first.  The stream records the largest read the reader asks for.
namespace {
// at moves forward by the bytes delivered and never passes the end of bytes. largest records what
// was asked for, not what was delivered.
struct recording_stream {
    std::string bytes;
    size_t at = 0;
    unsigned long largest = 0;
};
unsigned long recording_read(void *, void *h, void *buffer, unsigned long n)
{
    recording_stream *s = (recording_stream *)h;
    // The request is recorded before it is cut to the bytes left; otherwise a 2 GB request on this
    // tiny stream would look like a small one.
    if (n > s->largest)
        s->largest = n;
    size_t left = s->bytes.size() - s->at;
    size_t take = n < left ? n : left;
    memcpy(buffer, s->bytes.data() + s->at, take);
    s->at += take;
    return (unsigned long)take;
}
// Builds a chunk as length, type, data and CRC, with both numbers high byte first. The length
// comes from declared, not from data.size(), so it can lie; 13 is written as 00 00 00 0D. The CRC
// covers type and data but not the length.
std::string png_chunk(const char *type, const std::string &data, uint32_t declared)
{
    std::string c;
    for (int i = 3; i >= 0; i--)
        c += (char)(declared >> (8 * i));
    std::string body = std::string(type, 4) + data;
    uint32_t crc = (uint32_t)crc32(0, (const Bytef *)body.data(), (uInt)body.size());
    c += body;
    for (int i = 3; i >= 0; i--)
        c += (char)(crc >> (8 * i));
    return c;
}
}  // namespace

TEST(PngRead, HugeDeclaredChunkIsNeverTakenWhole)
{
    // The length is passed explicitly because the data starts with zero bytes, at which
    // construction from a plain C string would stop.
    const std::string ihdr("\0\0\0\x10\0\0\0\x08\x08\x02\0\0\0", 13);
    // About 2 GB and exactly 512 MB, both far above the 4 MB of PNG_READ_MAX_CHUNK, so a request
    // for either chunk in one piece would break the limit checked below.
    for (uint32_t declared : {0x7FFFFFF0u, 0x20000000u}) {
        SCOPED_TRACE(declared);
        recording_stream s;
        s.bytes = std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", ihdr, 13) +
                  png_chunk("tEXt", "Title\0x", declared);
        stream_table t = {};
        // png_read_dib gets a handle that is already open, so the table needs only its read entry
        // here.
        t.read = recording_read;
        EXPECT_EQ(png_read_dib(&s, &t, nullptr), nullptr);
        EXPECT_LE(s.largest, (unsigned long)PNG_READ_MAX_CHUNK);
    }
}

// Title pictures live inside collections: read through the stream table of a zip archive.
TEST(PngRead, PictureInsideAZipArchive)
{
    if (!have_fixtures())
        GTEST_SKIP() << "PNG fixtures were not made";
    fs_context *context = fs_open_context(nullptr);
    ASSERT_NE(context, nullptr);
    fs_system *zip = fs_zip_ops.open(context, nullptr, ("Z:" + fixture("pictures.zip")).c_str(), 0,
                                     nullptr);
    ASSERT_NE(zip, nullptr);
    stream_table table;
    fs_stream_table(&table, zip);
    struct Case {
        const char *member, *reference;
        // The second member lies in a subfolder of the archive, so paths with a folder part are
        // covered too.
        int bpp;
    } cases[] = {{"rgb.png", "rgb.rgb", 24}, {"titles/pal4.png", "pal4.rgb", 4}};
    for (const Case &c : cases) {
        HBITMAP bmp = png_load_bitmap(c.member, &table, nullptr);
        ASSERT_NE(bmp, nullptr) << c.member;
        dib_view v;
        ASSERT_TRUE(view_of(bmp, &v));
        EXPECT_EQ(v.ds.dsBmih.biBitCount, c.bpp);
        std::string rgb = read_all(fixture(c.reference));
        int width = v.ds.dsBmih.biWidth, height = v.ds.dsBmih.biHeight;
        ASSERT_EQ(rgb.size(), (size_t)width * height * 3);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                uint8_t got[3];
                pixel_at(v, x, y, got);
                ASSERT_EQ(memcmp(got, rgb.data() + 3 * (y * width + x), 3), 0) << c.member;
            }
        DeleteObject(bmp);
    }
    EXPECT_EQ(png_load_bitmap("absent.png", &table, nullptr), nullptr);
    // The table reads through zip, so the archive is released only after the last load, and the
    // context it was opened in is closed after that.
    zip->ops->release(&zip);
    fs_close_context(&context);
}

TEST(PngRead, Unpack2Bit)
{
    png_row_info row = {};
    row.width = 5;
    row.bit_depth = 2;
    row.pixel_depth = 2;
    row.channels = 1;
    // Five 2-bit pixels are 10 bits, hence 2 bytes; widened to 4 bits they are 20 bits, hence the
    // 3 bytes expected at the end.
    row.rowbytes = 2;
    // The row is widened in place, so the buffer must already have room for the result. 0x1B is 00
    // 01 10 11 in binary and becomes 01 23; the single pixel 3 in 0xC0 becomes 30. The third byte
    // is filler that must be overwritten.
    png_byte data[3] = {0x1B, 0xC0, 0xEE};  // pixels 0 1 2 3 | 3
    png_unpack_2bit(nullptr, &row, data);
    EXPECT_EQ(data[0], 0x01);
    EXPECT_EQ(data[1], 0x23);
    EXPECT_EQ(data[2], 0x30);
    EXPECT_EQ(row.bit_depth, 4);
    EXPECT_EQ(row.pixel_depth, 4);
    EXPECT_EQ(row.rowbytes, 3u);
}

// ---------------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------------

namespace {

// A picture of `colours` distinct colours: pixel i (row by row) has colour i % colours.
struct test_picture {
    // width must equal the width of the picture being saved, or the pixel numbers would not run on
    // from row to row. colours must not be 0, as it is used as a divisor.
    int width, colours;
};

// Distinct for every n the tests use. Since 7 is odd, n * 7 modulo 256 gives a different red for
// each n below 256. At n = 256 red and blue repeat those of n = 0, and green, 8 against 0, keeps
// them apart.
void colour_of(int n, uint8_t *r, uint8_t *g, uint8_t *b)
{
    *r = (uint8_t)(n * 7);
    *g = (uint8_t)(n >> 5);
    *b = (uint8_t)(n * 3 + 1);
}

void picture_pixel(int x, int y, uint8_t *r, uint8_t *g, uint8_t *b, void *user)
{
    const test_picture *p = static_cast<const test_picture *>(user);
    colour_of((y * p->width + x) % p->colours, r, g, b);
}

// Column x shows colour x; columns with odd x have their own colours, so sampling shows.
void column_pixel(int x, int, uint8_t *r, uint8_t *g, uint8_t *b, void *)
{
    *r = (uint8_t)(x & 1 ? 255 : x / 2);
    *g = (uint8_t)(x & 1 ? 255 : 0);
    *b = (uint8_t)(x & 1 ? 0 : (x / 2) >> 8);
}

// Expected colours come from the same picture_pixel the writer was given, so no reference file is
// needed. The function returns void because the ASSERT macros leave it with a plain return.
void check_roundtrip(const std::string &path, int width, int height, int bpp,
                     const test_picture &p)
{
    HBITMAP bmp = png_load_bitmap(path.c_str(), nullptr, nullptr);
    ASSERT_NE(bmp, nullptr) << path;
    dib_view v;
    ASSERT_TRUE(view_of(bmp, &v));
    EXPECT_EQ(v.ds.dsBmih.biWidth, width);
    EXPECT_EQ(v.ds.dsBmih.biHeight, height);
    EXPECT_EQ(v.ds.dsBmih.biBitCount, bpp);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            uint8_t got[3], want[3];
            pixel_at(v, x, y, got);
            picture_pixel(x, y, &want[0], &want[1], &want[2], (void *)&p);
            ASSERT_EQ(memcmp(got, want, 3), 0) << path << " " << x << "," << y;
        }
    DeleteObject(bmp);
}

}  // namespace

TEST(PngWrite, PaletteDepthByColourCount)
{
    png_text_info text = {"Title text", "Author text", "Description text", "tarnbox"};
    // The counts sit on both sides of each limit: 16 and 17 colours, 256 and 257. Two colours
    // still give 4 bits, the smallest depth png_write_dib writes.
    struct Case {
        const char *file;
        int colours, bpp;
    } cases[] = {{"w16.png", 16, 4}, {"w2.png", 2, 4}, {"w17.png", 17, 8}, {"w256.png", 256, 8},
                 {"w257.png", 257, 24}};
    for (const Case &c : cases) {
        // 40 by 10 is 400 pixels, enough for even the 257-colour picture to show each of its
        // colours at least once.
        test_picture p = {40, c.colours};
        std::string path = written(c.file);
        ASSERT_NE(png_save_bitmap(path.c_str(), nullptr, 40, 10, picture_pixel, &p, &text, 0), 0);
        check_roundtrip(path, 40, 10, c.bpp, p);
    }
}

TEST(PngWrite, HalfWidthSamplesEvenColumns)
{
    std::string path = written("half.png");
    // Even columns 0 to 766 give 384 different colours, too many for a palette: column 766 has red
    // 127 and blue 1. Odd columns are all 255, 255, 0, so one sampled by mistake fails the
    // comparison below.
    ASSERT_NE(png_save_bitmap(path.c_str(), nullptr, 768, 2, column_pixel, nullptr, nullptr, 1), 0);
    HBITMAP bmp = png_load_bitmap(path.c_str(), nullptr, nullptr);
    ASSERT_NE(bmp, nullptr);
    dib_view v;
    ASSERT_TRUE(view_of(bmp, &v));
    EXPECT_EQ(v.ds.dsBmih.biWidth, 384);
    EXPECT_EQ(v.ds.dsBmih.biBitCount, 24);  // 384 distinct colours
    for (int x = 0; x < 384; x++) {
        uint8_t got[3], want[3];
        pixel_at(v, x, 1, got);
        column_pixel(2 * x, 1, &want[0], &want[1], &want[2], nullptr);
        ASSERT_EQ(memcmp(got, want, 3), 0) << x;
    }
    DeleteObject(bmp);
    path = written("odd.png");
    // Width 5 is halved by whole-number division to 2, not rounded up to 3.
    ASSERT_NE(png_save_bitmap(path.c_str(), nullptr, 5, 1, column_pixel, nullptr, nullptr, 1), 0);
    bmp = png_load_bitmap(path.c_str(), nullptr, nullptr);
    ASSERT_NE(bmp, nullptr);
    ASSERT_TRUE(view_of(bmp, &v));
    EXPECT_EQ(v.ds.dsBmih.biWidth, 2);
    DeleteObject(bmp);
}

TEST(PngWrite, TextChunksRoundTrip)
{
    // One empty and one null text, both of which must leave no chunk. Their read buffers start as
    // "none", so any stored value, even an empty one, would show.
    png_text_info text = {"A title", "", nullptr, "tarnbox"};
    test_picture p = {4, 3};
    std::string path = written("texts_written.png");
    ASSERT_NE(png_save_bitmap(path.c_str(), nullptr, 4, 4, picture_pixel, &p, &text, 0), 0);
    char t[PNG_TEXT_MAX + 1] = "", a[PNG_TEXT_MAX + 1] = "none", d[PNG_TEXT_MAX + 1] = "none",
         s[PNG_TEXT_MAX + 1] = "";
    char *texts[4] = {t, a, d, s};
    HBITMAP bmp = png_load_bitmap(path.c_str(), nullptr, texts);
    ASSERT_NE(bmp, nullptr);
    DeleteObject(bmp);
    EXPECT_STREQ(t, "A title");
    EXPECT_STREQ(a, "none");
    EXPECT_STREQ(d, "none");
    EXPECT_STREQ(s, "tarnbox");
    // All texts empty: only "Creation Time" and tIME (checked by pngcheck); none at all.
    png_text_info empty = {"", "", "", ""};
    ASSERT_NE(png_save_bitmap(written("emptytexts.png").c_str(), nullptr, 4, 4, picture_pixel, &p,
                              &empty, 0), 0);
    ASSERT_NE(png_save_bitmap(written("notext.png").c_str(), nullptr, 4, 4, picture_pixel, &p,
                              nullptr, 0), 0);
}

namespace {

// Requests of up to 8 bytes succeed and the first longer one falls short, so the failure comes
// after writing has begun.
unsigned long short_write(void *, void *, const void *, unsigned long count)
{
    return count > 8 ? 8 : count;
}

// The address of a static variable serves as a non-null handle; the other stub functions never
// look at it.
void *any_open(void *, const void *, int)
{
    static int handle;
    return &handle;
}

int no_close(void *, void *)
{
    return 0;
}

unsigned long whole_write(void *, void *, const void *, unsigned long count)
{
    return count;
}

// fclose's answer on a full disk: the buffered end of the picture never arrived.
int failed_close(void *, void *)
{
    return -1;
}

}  // namespace

TEST(PngWrite, FailuresAnswerZero)
{
    test_picture p = {4, 2};
    // written() creates only the output folder, not nofolder inside it, so the open itself fails.
    EXPECT_EQ(png_save_bitmap(written("nofolder/x.png").c_str(), nullptr, 4, 4, picture_pixel, &p,
                              nullptr, 0), 0);
    EXPECT_EQ(png_save_bitmap(written("zero.png").c_str(), nullptr, 0, 4, picture_pixel, &p,
                              nullptr, 0), 0);
    stream_table t = {};
    t.open = any_open;
    t.write = short_write;
    t.close = no_close;
    EXPECT_EQ(png_save_bitmap("x", &t, 4, 4, picture_pixel, &p, nullptr, 0), 0);
    // Every byte taken but the close failed: not saved.
    t.write = whole_write;
    // The same table is used with one entry changed at a time. This success shows that the failure
    // before it came from the short write, and the one after it from the close.
    EXPECT_NE(png_save_bitmap("x", &t, 4, 4, picture_pixel, &p, nullptr, 0), 0);
    t.close = failed_close;
    EXPECT_EQ(png_save_bitmap("x", &t, 4, 4, picture_pixel, &p, nullptr, 0), 0);
    const uint8_t pal[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(png_palette_index(4, 5, 6, pal, 2), 1);
    // The colour is the second entry, so a count of 1 must hide it although it is there in memory.
    EXPECT_EQ(png_palette_index(4, 5, 6, pal, 1), -1);
    EXPECT_EQ(png_palette_index(1, 2, 3, pal, 0), -1);
    EXPECT_EQ(png_palette_index(1, 2, 3, pal, -3), -1);
}

TEST(PngClipboard, CopiesDibSectionsOnly)
{
    test_picture p = {8, 5};
    std::string path = written("clip.png");
    ASSERT_NE(png_save_bitmap(path.c_str(), nullptr, 8, 3, picture_pixel, &p, nullptr, 0), 0);
    HBITMAP bmp = png_load_bitmap(path.c_str(), nullptr, nullptr);
    ASSERT_NE(bmp, nullptr);
    ASSERT_NE(copy_bitmap_to_clipboard(nullptr, bmp), 0);
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The clipboard owns this handle: it is locked and unlocked here but not freed, and the unlock
    // comes before CloseClipboard.
    HANDLE data = GetClipboardData(CF_DIB);
    ASSERT_NE(data, nullptr);
    const BITMAPINFO *bi = (const BITMAPINFO *)GlobalLock(data);
    ASSERT_NE(bi, nullptr);
    EXPECT_EQ(bi->bmiHeader.biSize, 40u);
    EXPECT_EQ(bi->bmiHeader.biWidth, 8);
    EXPECT_EQ(bi->bmiHeader.biHeight, 3);
    EXPECT_EQ(bi->bmiHeader.biBitCount, 4);
    // The picture uses 5 colours, but the whole 16-entry table of a 4-bit bitmap is expected, and
    // the offset of the pixels below depends on that.
    EXPECT_EQ(bi->bmiHeader.biClrUsed, 16u);
    // Top-left pixel: colour 0, the first palette entry; the rows are bottom-up.
    uint8_t want[3];
    colour_of(0, &want[0], &want[1], &want[2]);
    // The pixels follow the 40-byte header and 16 table entries of 4 bytes, so they start at byte
    // 104. Eight 4-bit pixels make a row of exactly 4 bytes without padding.
    const uint8_t *bits = (const uint8_t *)bi + 40 + 4 * 16;
    unsigned index = bits[2 * 4] >> 4;  // row 2 of 3 (bottom-up) is the top row
    EXPECT_EQ(bi->bmiColors[index].rgbRed, want[0]);
    EXPECT_EQ(bi->bmiColors[index].rgbBlue, want[2]);
    GlobalUnlock(data);
    CloseClipboard();
    DeleteObject(bmp);
    // CreateBitmap makes a device-dependent bitmap, which has no DIB section to copy from.
    HBITMAP ddb = CreateBitmap(4, 4, 1, 1, nullptr);
    EXPECT_EQ(copy_bitmap_to_clipboard(nullptr, ddb), 0);
    DeleteObject(ddb);
    EXPECT_EQ(copy_bitmap_to_clipboard(nullptr, nullptr), 0);
}
