// PNG reading and writing through libpng with caller-supplied I/O over a stream_table, and
// the clipboard copy of the bitmaps read.  Called by the Dunmere picture panes and clipboard
// command (png_load_bitmap, copy_bitmap_to_clipboard) and by the Orvane screenshot code
// (png_save_bitmap).
//
// libpng reports errors by longjmp, so the functions that call it keep only plain pointers
// (no objects with destructors) and release everything on the error path.  Sizes taken from
// a file are checked in 64-bit arithmetic against the limits in png_picture.h before anything
// is allocated.
#include "png_picture.h"

#include <setjmp.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace {

// The I/O pointer handed to libpng.
struct png_io {
    // The callbacks reach the stream only through this pair, so the object must outlive the libpng
    // calls; both users keep it on their own stack.
    const stream_table *table;
    void *handle;
};

// The order matches the texts argument of png_read_dib: texts[0] receives the title, texts[3] the
// software name.
const char *const k_text_keys[4] = {"Title", "Author", "Description", "Software"};

// Compares without regard to case, for ASCII letters only; other bytes must match exactly.
bool same_key(const char *a, const char *b)
{
    for (; *a && *b; a++, b++) {
        char x = (*a >= 'A' && *a <= 'Z') ? (char)(*a - 'A' + 'a') : *a;
        char y = (*b >= 'A' && *b <= 'Z') ? (char)(*b - 'A' + 'a') : *b;
        if (x != y)
            return false;
    }
    // The loop stops at the shorter string's end, so both must be at their terminator here:
    // "Title" and "Titles" differ.
    return *a == *b;
}

// Bytes of one bottom-up DIB row: rows are padded to whole 32-bit words.
uint64_t dib_row_bytes(uint64_t bits_per_pixel, uint64_t width)
{
    // Five pixels of 24 bits are 120 bits: (120 + 31) / 32 = 4 words, so 16 bytes. The 64-bit type
    // keeps the product from wrapping for int-sized widths.
    return (bits_per_pixel * width + 31) / 32 * 4;
}

// Appends one uncompressed text entry and advances *count; a null or empty value adds nothing, so
// the entries stay contiguous. The array needs room for one entry per call, and key and value are
// only pointed to, not copied.
void add_text(png_text *texts, int *count, const char *key, const char *value)
{
    if (!value || !*value)
        return;
    png_text &t = texts[(*count)++];
    memset(&t, 0, sizeof t);
    t.compression = PNG_TEXT_COMPRESSION_NONE;
    t.key = const_cast<char *>(key);
    t.text = const_cast<char *>(value);
    t.text_length = strlen(value);
}

// Nibble table of the 2-bit to 4-bit expansion: two 2-bit pixels p1 p2 -> p1 * 16 + p2.
const uint8_t k_unpack_nibble[16] = {
    0x00, 0x01, 0x02, 0x03, 0x10, 0x11, 0x12, 0x13,
    0x20, 0x21, 0x22, 0x23, 0x30, 0x31, 0x32, 0x33,
};

// 4 for a palette of up to 16 colours, 8 for up to 256, else 24 (RGB).
int pixel_depth(const uint8_t *palette, int colour_count)
{
    // The result also fixes the row layout png_write_dib expects: one index byte per pixel for 4
    // and 8, three RGB bytes for 24.
    if (palette && colour_count > 0 && colour_count <= 16)
        return 4;
    if (palette && colour_count > 16 && colour_count <= 256)
        return 8;
    return 24;
}

}  // namespace

// Fills the whole buffer or fails: a short read ends in png_error, which does not return but jumps
// to the setjmp of the running function.
void png_read_callback(png_structp png, png_bytep data, size_t length)
{
    png_io *io = static_cast<png_io *>(png_get_io_ptr(png));
    size_t done = 0;
    while (done < length) {
        size_t left = length - done;
        // unsigned long may be narrower than size_t, so large requests are split: 0x18000000 bytes
        // go as 0x10000000 and then 0x08000000.
        unsigned long chunk = (unsigned long)(left > 0x10000000 ? 0x10000000 : left);
        unsigned long n = io->table->read(io->table->opaque, io->handle, data + done, chunk);
        if (n != chunk)
            png_error(png, "Failed to read data");
        done += n;
    }
}

// Counterpart of png_read_callback with the same splitting; a short write abandons the picture
// through png_error.
void png_write_callback(png_structp png, png_bytep data, size_t length)
{
    png_io *io = static_cast<png_io *>(png_get_io_ptr(png));
    size_t done = 0;
    while (done < length) {
        size_t left = length - done;
        unsigned long chunk = (unsigned long)(left > 0x10000000 ? 0x10000000 : left);
        unsigned long n = io->table->write(io->table->opaque, io->handle, data + done, chunk);
        if (n != chunk)
            png_error(png, "Failed to write data");
        done += n;
    }
}

// An explicit empty flush is needed: given a null one, libpng falls back to its default, which
// treats the I/O pointer as a FILE.
static void png_flush_nothing(png_structp)
{
}

// Row transform that png_read_dib installs for 2-bit files, since the DIB it builds holds them at
// 4 bits. Source byte 0x1B holds pixels 0, 1, 2, 3; its high nibble 1 becomes 0x01 and its low
// nibble 0xB becomes 0x23.
void png_unpack_2bit(png_structp, png_row_infop row, png_bytep data)
{
    if (!row || !data || row->bit_depth != 2)
        return;
    png_uint_32 width = row->width;
    // Five pixels occupy 2 source bytes and give 3 output bytes, the last of them half used.
    size_t pairs = ((size_t)width + 1) / 2;  // output bytes: two 4-bit pixels each
    // Backwards, so the expansion runs in place: output byte i reads only source byte i / 2.
    for (size_t i = pairs; i-- > 0;) {
        uint8_t src = data[i / 2];
        data[i] = k_unpack_nibble[(i & 1) ? (src & 0x0F) : (src >> 4)];
    }
    if (width & 1)
        data[pairs - 1] &= 0xF0;  // the half byte behind the last pixel stays zero
    // libpng goes on working with this row description, so it must describe the expanded row.
    row->bit_depth = 4;
    row->pixel_depth = 4;
    row->rowbytes = pairs;
}

// Linear search over red, green, blue triplets; returns the first match, or -1 when there is none
// or the palette is null. A count of 0 reads nothing, which lets png_collect_pixels start with an
// unfilled palette.
int png_palette_index(uint8_t red, uint8_t green, uint8_t blue, const uint8_t *palette, int count)
{
    if (!palette)
        return -1;
    for (int i = 0; i < count; i++)
        if (palette[3 * i] == red && palette[3 * i + 1] == green && palette[3 * i + 2] == blue)
            return i;
    return -1;
}

// Writes a PNG to an already open stream and returns 1 on success, 0 on failure. Rows come top row
// first, and the caller keeps ownership of them, the palette and the stream.
int png_write_dib(void *handle, const stream_table *table, int width, int height, uint8_t **rows,
                  int colour_count, const uint8_t *palette, const png_text_info *text)
{
    if (!table || !table->write || !rows || width <= 0 || height <= 0)
        return 0;
    const int depth = pixel_depth(palette, colour_count);

    png_io io = {table, handle};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return 0;
    png_infop info = png_create_info_struct(png);
    // Volatile because it is assigned after setjmp: without it the error path could see a stale
    // value when longjmp returns there.
    png_color *volatile plte = nullptr;
    // A missing info struct short-circuits before setjmp; a later png_error re-enters this branch,
    // where free accepts a still null plte.
    if (!info || setjmp(png_jmpbuf(png))) {
        free(plte);
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return 0;
    }
    png_set_write_fn(png, &io, png_write_callback, png_flush_nothing);
    if (depth == 24) {
        png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    } else {
        png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, depth,
                     PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        plte = (png_color *)malloc(sizeof(png_color) * (size_t)colour_count);
        // Raising a libpng error here reuses the cleanup branch above instead of repeating it.
        if (!plte)
            png_error(png, "Out of memory");
        for (int i = 0; i < colour_count; i++) {
            plte[i].red = palette[3 * i];
            plte[i].green = palette[3 * i + 1];
            plte[i].blue = palette[3 * i + 2];
        }
        png_set_PLTE(png, info, plte, colour_count);
    }
    // Time and text are set before png_write_info, so they are written ahead of the image data.
    // Without text the file carries neither, not even the time.
    if (text) {
        png_time now;
        png_convert_from_time_t(&now, time(nullptr));
        png_set_tIME(png, info, &now);
        char stamp[29];
        // An empty stamp makes add_text leave out the "Creation Time" entry.
        if (!png_convert_to_rfc1123_buffer(stamp, &now))
            stamp[0] = 0;
        // One slot for each add_text call below; a further call needs a larger array.
        png_text chunks[5];
        int n = 0;
        add_text(chunks, &n, "Title", text->title);
        add_text(chunks, &n, "Author", text->author);
        add_text(chunks, &n, "Description", text->description);
        add_text(chunks, &n, "Creation Time", stamp);
        add_text(chunks, &n, "Software", text->software);
        if (n)
            png_set_text(png, info, chunks, n);
    }
    png_write_info(png, info);
    // Lets the rows hold one index per byte: at depth 4, libpng packs two of them into each file
    // byte. Depths 8 and 24 are unaffected.
    png_set_packing(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    free(plte);
    png_destroy_write_struct(&png, &info);
    return 1;
}

// Samples the picture through the pixel callback, gathers a palette on the way, then hands the
// rows to png_write_dib. Up to 256 colours give an indexed file, more give RGB. With half_width
// only every second column is sampled, so a width of 640 writes 320 pixels.
int png_collect_pixels(void *handle, const stream_table *table, int width, int height,
                       png_pixel_fn pixel, void *user, const png_text_info *text, int half_width)
{
    if (!pixel || width <= 0 || height <= 0)
        return 0;
    int step = half_width ? 2 : 1;
    if (width / step <= 0)
        return 0;
    uint64_t row_size = dib_row_bytes(24, (uint64_t)width) + 10;
    // Where size_t has 32 bits, a huge width could otherwise be cut short by the cast in the
    // calloc below.
    if (row_size > (uint64_t)SIZE_MAX / 2)
        return 0;
    // Zeroed so that, after a failed row allocation, the cleanup loop frees null for the rows
    // never reached.
    uint8_t **rows = (uint8_t **)calloc((size_t)height, sizeof *rows);
    if (!rows)
        return 0;
    int ok = 1;
    uint8_t palette[256 * 3];
    int stored = 0;
    long distinct = 0;
    for (int y = 0; y < height && ok; y++) {
        rows[y] = (uint8_t *)calloc(1, (size_t)row_size);
        if (!rows[y]) {
            ok = 0;
            break;
        }
        uint8_t *p = rows[y];
        for (int x = 0; x < width; x += step, p += 3) {
            pixel(x, y, &p[0], &p[1], &p[2], user);
            if (png_palette_index(p[0], p[1], p[2], palette, stored) < 0) {
                // Once 256 colours are stored, further unknown ones are only counted. From then on
                // distinct counts pixels that miss the table, not different colours, but all that
                // matters is that it exceeds 256.
                if (stored < 256) {
                    memcpy(palette + 3 * stored, p, 3);
                    stored++;
                }
                distinct++;
            }
        }
    }
    if (ok) {
        const uint8_t *pal = nullptr;
        // Within this limit distinct equals stored and each sampled colour is in the palette, so
        // the lookups below cannot return -1.
        if (distinct <= 256) {
            // One palette index byte per sampled pixel, written over the RGB bytes in place.
            for (int y = 0; y < height; y++) {
                uint8_t *row = rows[y];
                // Index out is written after bytes 3 * out to 3 * out + 2 are read, and never lies
                // beyond them, so no colour still to be read is overwritten.
                int out = 0;
                for (int x = 0; x < width; x += step, out++)
                    row[out] = (uint8_t)png_palette_index(row[3 * out], row[3 * out + 1],
                                                          row[3 * out + 2], palette, stored);
            }
            pal = palette;
        }
        // When pal is null the colour count has no effect: pixel_depth then chooses 24 bits and
        // the rows still hold RGB.
        ok = png_write_dib(handle, table, width / step, height, rows, (int)distinct, pal, text);
    }
    for (int y = 0; y < height; y++)
        free(rows[y]);
    free(rows);
    return ok;
}

// Opens the path, lets png_collect_pixels write the picture and closes the stream, on failure too.
// A null table selects the stdio one, which lives on this stack frame and so serves this call
// only.
int png_save_bitmap(const char *path, const stream_table *table, int width, int height,
                    png_pixel_fn pixel, void *user, const png_text_info *text, int half_width)
{
    stream_table stdio_table;
    if (!table) {
        fs_fill_stdio_table(&stdio_table);
        table = &stdio_table;
    }
    if (!path || !table->open)
        return 0;
    void *h = table->open(table->opaque, path, FS_MODE_MAKE);
    if (!h)
        return 0;
    int ok = png_collect_pixels(h, table, width, height, pixel, user, text, half_width);
    // The close writes out the last buffered bytes; a picture whose close fails is not saved.
    if (table->close(table->opaque, h) != 0)
        ok = 0;
    return ok;
}

// libpng's allocations while reading: none larger than PNG_READ_MAX_CHUNK.  A chunk may declare
// up to 2 GB, and libpng allocates (and clears) the whole chunk before reading it; its own
// chunk limit (png_set_chunk_malloc_max) only warns on reading, as every benign error does.
// Its rows and inflate buffers stay far below the limit (8192 pixels of 8 bytes a row).
static png_voidp bounded_malloc(png_structp, png_alloc_size_t size)
{
    // libpng takes the null as running out of memory, so an oversized block is never requested
    // from malloc.
    return size <= PNG_READ_MAX_CHUNK ? malloc(size) : nullptr;
}

static void bounded_free(png_structp, png_voidp block)
{
    free(block);
}

// Decodes a PNG from an open stream into a new DIB section, which the caller owns; null means
// failure. Each non-null texts entry must have room for PNG_TEXT_MAX + 1 bytes. Buffers whose key
// is absent are left untouched, and they may already be filled when a later step fails.
HBITMAP png_read_dib(void *handle, const stream_table *table, char *const *texts)
{
    if (!table || !table->read)
        return nullptr;
    png_io io = {table, handle};
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr,
                                               nullptr, bounded_malloc, bounded_free);
    if (!png)
        return nullptr;
    png_infop info = png_create_info_struct(png);
    png_infop end_info = png_create_info_struct(png);
    // These three are assigned after setjmp and freed on the error path, hence volatile and null
    // from the start.
    uint8_t *volatile pixels = nullptr;
    png_bytep *volatile row_pointers = nullptr;
    BITMAPINFO *volatile bmi = nullptr;
    if (!info || !end_info || setjmp(png_jmpbuf(png))) {
        free(pixels);
        free(row_pointers);
        free(bmi);
        png_destroy_read_struct(&png, info ? &info : nullptr, end_info ? &end_info : nullptr);
        return nullptr;
    }
    png_set_read_fn(png, &io, png_read_callback);
    png_set_user_limits(png, PNG_READ_MAX_DIMENSION, PNG_READ_MAX_DIMENSION);
    png_set_chunk_malloc_max(png, PNG_READ_MAX_CHUNK);
    png_read_info(png, info);

    if (texts) {
        png_textp chunks = nullptr;
        int count = 0;
        // Only text that precedes the image data is known at this point; later text goes to
        // end_info.
        png_get_text(png, info, &chunks, &count);
        for (int i = 0; i < count; i++) {
            for (int k = 0; k < 4; k++) {
                if (!texts[k] || !chunks[i].key || !same_key(chunks[i].key, k_text_keys[k]))
                    continue;
                size_t n = chunks[i].text ? strlen(chunks[i].text) : 0;
                // Longer text is cut to the limit, leaving the last byte for the terminator. If a
                // key occurs twice, the later chunk overwrites the earlier.
                if (n > PNG_TEXT_MAX)
                    n = PNG_TEXT_MAX;
                if (n)
                    memcpy(texts[k], chunks[i].text, n);
                texts[k][n] = 0;
                break;
            }
        }
    }

    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, colour_type = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bit_depth, &colour_type, &interlace, nullptr,
                 nullptr);
    bool rgb = colour_type == PNG_COLOR_TYPE_RGB || colour_type == PNG_COLOR_TYPE_RGB_ALPHA;
    // Bits per pixel in the DIB: 2 bits widen to 4, 16-bit grey shrinks to 8, and 1, 4 and 8 stay
    // as they are. The transforms below must bring libpng's rows to the same depth.
    int bpp = rgb ? 24 : (bit_depth == 2 ? 4 : (bit_depth == 16 ? 8 : bit_depth));
    int table_size = rgb ? 0 : 1 << bpp;

    if (colour_type & PNG_COLOR_MASK_ALPHA)
        png_set_strip_alpha(png);
    if (bit_depth == 2) {
        png_set_read_user_transform_fn(png, png_unpack_2bit);
        // Announces the 4-bit, one-channel result, so that the row size libpng computes covers the
        // expanded row.
        png_set_user_transform_info(png, nullptr, 4, 1);
    }
    if (bit_depth == 16)
        png_set_strip_16(png);
    // DIB pixels are stored blue, green, red.
    if (rgb)
        png_set_bgr(png);
    if (interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(png);
    // Must follow the transform settings: png_get_rowbytes below then reports the size of the
    // converted rows.
    png_read_update_info(png, info);

    uint64_t row_bytes = dib_row_bytes((uint64_t)bpp, width);
    uint64_t total = row_bytes * height;
    // The row comparison keeps libpng from writing past a DIB row. Five RGB pixels need 15 bytes
    // and have 16; two such rows make a total of 32.
    if (width == 0 || height == 0 || total > PNG_READ_MAX_BYTES ||
        png_get_rowbytes(png, info) > row_bytes)
        png_error(png, "Picture too large");
    pixels = (uint8_t *)calloc(1, (size_t)total);
    row_pointers = (png_bytep *)calloc(height, sizeof(png_bytep));
    bmi = (BITMAPINFO *)calloc(1, sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    if (!pixels || !row_pointers || !bmi)
        png_error(png, "Out of memory");

    // Colour table: the file's palette, or a grey ramp; entries beyond stay black.
    RGBQUAD *colours = bmi->bmiColors;
    if (colour_type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp plte = nullptr;
        int n = 0;
        if (png_get_PLTE(png, info, &plte, &n) & PNG_INFO_PLTE) {
            // A file palette may be longer than the DIB's colour table, so the surplus is dropped.
            if (n > table_size)
                n = table_size;
            for (int i = 0; i < n; i++) {
                colours[i].rgbRed = plte[i].red;
                colours[i].rgbGreen = plte[i].green;
                colours[i].rgbBlue = plte[i].blue;
            }
        }
    } else if (!rgb) {
        // Levels follow the file's depth, not the DIB's: 2-bit grey gives 0, 85, 170 and 255 in
        // entries 0 to 3, matching the unpacked pixel values although the table has 16 entries.
        int levels = 1 << (bit_depth == 16 ? 8 : bit_depth);
        for (int i = 0; i < levels && i < table_size; i++) {
            BYTE v = (BYTE)(levels > 1 ? i * 255 / (levels - 1) : 0);
            colours[i].rgbRed = colours[i].rgbGreen = colours[i].rgbBlue = v;
        }
    }

    // The positive biHeight set below means bottom-up, so the file's first row goes last: with 3
    // rows, row 0 starts at 2 * row_bytes.
    for (png_uint_32 y = 0; y < height; y++)
        row_pointers[y] = pixels + (size_t)(height - 1 - y) * (size_t)row_bytes;
    png_read_image(png, row_pointers);
    png_read_end(png, end_info);

    BITMAPINFOHEADER &h = bmi->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = (LONG)width;
    h.biHeight = (LONG)height;
    h.biPlanes = 1;
    h.biBitCount = (WORD)bpp;
    h.biCompression = BI_RGB;
    h.biSizeImage = (DWORD)total;
    h.biClrUsed = (DWORD)table_size;

    HDC dc = GetDC(GetDesktopWindow());
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The section has its own pixel memory, so the decoded buffer is copied before being freed.
    if (bitmap && bits)
        memcpy(bits, pixels, (size_t)total);
    ReleaseDC(GetDesktopWindow(), dc);
    free(pixels);
    free(row_pointers);
    free(bmi);
    png_destroy_read_struct(&png, &info, &end_info);
    return bitmap;
}

// Opens the path, decodes through png_read_dib and closes the stream whether or not that worked.
// The close result is ignored, as nothing was written. A null table selects the stdio one.
HBITMAP png_load_bitmap(const char *path, const stream_table *table, char *const *texts)
{
    stream_table stdio_table;
    if (!table) {
        fs_fill_stdio_table(&stdio_table);
        table = &stdio_table;
    }
    if (!path || !table->open)
        return nullptr;
    void *h = table->open(table->opaque, path, FS_MODE_READ);
    if (!h)
        return nullptr;
    HBITMAP bitmap = png_read_dib(h, table, texts);
    table->close(table->opaque, h);
    return bitmap;
}

// Puts a packed DIB on the clipboard: header, colour table and pixels in one global block. The
// bitmap stays the caller's. Returns 1 on success, and each path after OpenClipboard closes it
// again.
int copy_bitmap_to_clipboard(HWND window, HBITMAP bitmap)
{
    if (!OpenClipboard(window))
        return 0;
    DIBSECTION ds;
    // GetObjectA fills a whole DIBSECTION only for DIB sections; an ordinary device bitmap yields
    // a smaller size and is refused.
    if (!bitmap || GetObjectA(bitmap, sizeof ds, &ds) != (int)sizeof ds) {
        CloseClipboard();
        return 0;
    }
    const BITMAPINFOHEADER &src = ds.dsBmih;
    int bpp = src.biBitCount;
    DWORD colours = 0;
    // A biClrUsed of 0 stands for the full table, so 4 bits give 16 colours; above 8 bits no table
    // is stored.
    if (bpp <= 8)
        colours = src.biClrUsed ? src.biClrUsed : (DWORD)1 << bpp;
    if (colours > 256)
        colours = 256;
    // Negative heights mark top-down bitmaps; widening before the negation avoids overflow at the
    // smallest LONG.
    uint64_t height = src.biHeight < 0 ? -(int64_t)src.biHeight : src.biHeight;
    uint64_t bits_size = dib_row_bytes((uint64_t)bpp, (uint64_t)src.biWidth) * height;
    // A 5 by 2 bitmap at 4 bits with 16 colours takes 40 + 64 + 8 = 112 bytes.
    uint64_t total = sizeof(BITMAPINFOHEADER) + 4ull * colours + bits_size;
    if (total > 0x7FFFFFFF) {
        CloseClipboard();
        return 0;
    }
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)total);
    if (!mem) {
        CloseClipboard();
        return 0;
    }
    int ok = 0;
    uint8_t *block = (uint8_t *)GlobalLock(mem);
    // GetDIBits fills a whole colour table of its own choosing: it gets a full-size header
    // here, and only the entries counted above are copied into the clipboard's block.
    BITMAPINFO *info = (BITMAPINFO *)calloc(1, sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    if (block && info) {
        info->bmiHeader = src;
        info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info->bmiHeader.biClrUsed = colours;
        info->bmiHeader.biSizeImage = (DWORD)bits_size;
        // Header and colours are set aside before GetDIBits, which may rewrite info, and are
        // copied into the block afterwards.
        BITMAPINFOHEADER header = info->bmiHeader;
        uint8_t *bits = block + sizeof(BITMAPINFOHEADER) + 4 * colours;
        HDC dc = CreateCompatibleDC(nullptr);
        if (dc) {
            HGDIOBJ old = SelectObject(dc, bitmap);
            if (colours)
                GetDIBColorTable(dc, 0, colours, info->bmiColors);
            RGBQUAD table[256];
            memcpy(table, info->bmiColors, 4 * colours);
            ok = GetDIBits(dc, bitmap, 0, (UINT)height, bits, info, DIB_RGB_COLORS) != 0;
            SelectObject(dc, old);
            DeleteDC(dc);
            memcpy(block, &header, sizeof header);
            memcpy(block + sizeof header, table, 4 * colours);
        }
    }
    free(info);
    if (block)
        GlobalUnlock(mem);
    if (ok) {
        // The old clipboard contents are dropped only once the new block is complete, so an
        // earlier failure leaves them in place.
        EmptyClipboard();
        ok = SetClipboardData(CF_DIB, mem) != nullptr;
    }
    if (!ok)
        GlobalFree(mem);  // the clipboard owns the memory only when it took it
    CloseClipboard();
    return ok;
}
