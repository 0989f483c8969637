// PNG pictures over libpng and the Windows graphics interface: png_save_bitmap writes any
// picture whose pixels it can ask for one by one (a palette image up to 256 colours, else
// true colour, with text chunks); png_load_bitmap reads a PNG into a device-independent
// bitmap section with up to four of its text values; copy_bitmap_to_clipboard puts such a
// bitmap on the clipboard.  Files are reached through a stream_table, so a picture may live
// in any file system.  The Orvane core saves its PNG screenshots with png_save_bitmap; the
// Dunmere picture pane shows title screens with png_load_bitmap.
#ifndef TARNBOX_PNG_PICTURE_H
#define TARNBOX_PNG_PICTURE_H

#include <windows.h>

#include <png.h>
#include <stdint.h>

#include "vennkit.h"

// The caller's pixel source: stores the 8-bit red, green and blue of the pixel at column x of
// row y (rows counted from the top).
typedef void (*png_pixel_fn)(int x, int y, uint8_t *red, uint8_t *green, uint8_t *blue,
                             void *user);

// Texts for the text chunks, in this order; a null or empty text is left out.
struct png_text_info {
    const char *title;
    const char *author;
    const char *description;
    const char *software;
};

// Longest text value png_load_bitmap returns; each text buffer holds PNG_TEXT_MAX + 1 bytes.
#define PNG_TEXT_MAX 80

// Largest width or height the reader accepts, and the largest pixel memory it allocates.
#define PNG_READ_MAX_DIMENSION 8192
#define PNG_READ_MAX_BYTES (128u * 1024u * 1024u)
// Largest chunk (text, palette, profile ...) the reader lets libpng allocate: a chunk may
// declare up to 2 GB, which libpng would allocate before reading it.  No title picture needs
// more; a larger chunk is skipped, or refuses the picture when it is a critical one.
#define PNG_READ_MAX_CHUNK (4u * 1024u * 1024u)

// Writes the picture to path (mode write and create) through the table (null: the C
// library's streams).  With half_width set, only the columns 0, 2, 4, ... are written.  Text
// info may be null (then no text and no tIME chunk).  Non-zero on success.
int png_save_bitmap(const char *path, const stream_table *table, int width, int height,
                    png_pixel_fn pixel, void *user, const png_text_info *text, int half_width);

// The pixel pass and palette decision of png_save_bitmap on an open handle.
int png_collect_pixels(void *handle, const stream_table *table, int width, int height,
                       png_pixel_fn pixel, void *user, const png_text_info *text, int half_width);

// Writes rows (one palette index byte per pixel when palette is given, else red, green, blue
// bytes) as a 4-bit palette image (up to 16 colours), an 8-bit palette image (17 to 256) or an
// RGB image.  1 on success, 0 when libpng reported an error.
int png_write_dib(void *handle, const stream_table *table, int width, int height, uint8_t **rows,
                  int colour_count, const uint8_t *palette, const png_text_info *text);

// Index of the first palette entry equal to the colour, or -1 (also for count <= 0).
int png_palette_index(uint8_t red, uint8_t green, uint8_t blue, const uint8_t *palette,
                      int count);

// Reads path (mode read) through the table (null: the C library's streams) into a bottom-up
// DIB section.  texts: null, or four buffers (title, author, description, software; each
// may be null) of PNG_TEXT_MAX + 1 bytes that receive the matching text chunks.  Null on
// failure.
HBITMAP png_load_bitmap(const char *path, const stream_table *table, char *const *texts);

// The reader on an open handle.
HBITMAP png_read_dib(void *handle, const stream_table *table, char *const *texts);

// libpng's read and write functions over the pair (stream table, handle).
void png_read_callback(png_structp png, png_bytep data, size_t length);
void png_write_callback(png_structp png, png_bytep data, size_t length);

// libpng user read transform: 2-bit pixels become 4-bit pixels of the same value.
void png_unpack_2bit(png_structp png, png_row_infop row, png_bytep data);

// Puts a DIB section on the clipboard as CF_DIB.  Non-zero on success; 0 for a bitmap that is
// not a DIB section.
int copy_bitmap_to_clipboard(HWND window, HBITMAP bitmap);

#endif
