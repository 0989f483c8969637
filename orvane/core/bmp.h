// BMP screenshots and grey conversion of the Orvane core.
// A screenshot is built in memory as one complete 24-bit Windows BMP file (bottom-up rows, each
// padded to four bytes) and handed to the host in one piece; the renderer fills it pixel by
// pixel. The grey conversion serves the grey monitor's hardware colours.
#pragma once
#include <cstddef>
#include <cstdint>

struct BmpImage;  // one block holding the whole file

// Allocates a cleared image with its header filled; only 24 bits per pixel are offered.
// Null when the size is not positive, the depth is not 24 or the allocation fails.
BmpImage *BmpCreate(int bits_per_pixel, int width, int height);
void BmpFree(BmpImage *image);
// Pixel (x, y) counted from the top-left corner; coordinates outside the image are ignored.
void BmpSetPixel(BmpImage *image, int x, int y, uint8_t red, uint8_t green, uint8_t blue);
// Saves the whole file through the host; 1 on success.
int BmpSave(const BmpImage *image, const char *path);
// The file bytes and their count (the file size stored in the header).
const uint8_t *BmpData(const BmpImage *image);
size_t BmpSize(const BmpImage *image);

// Grey level of an RGB triple, written to all three bytes of out.
void RgbToGrey(const uint8_t rgb[3], uint8_t out[3]);
// Builds the single-precision coefficients used by RgbToGrey (core start-up).
void GreyInit(void);
