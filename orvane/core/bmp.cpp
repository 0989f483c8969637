// BMP screenshots and grey conversion of the Orvane core: owns the in-memory BMP file format
// and the RGB-to-grey formula. Called by the renderer's screenshot writer and by the monitor
// palettes (the grey monitor, the CPC+ grey table).
#include "bmp.h"

#include <cstdlib>
#include <cstring>

#include "orvane_host.h"

struct BmpImage {
  uint32_t width;
  uint32_t height;
  uint32_t row_size;   // bytes per stored row, padded to a multiple of 4
  uint32_t file_size;  // 54 + height * row_size
  uint8_t *data;       // the whole file
};

namespace {

const uint32_t kHeaderSize = 54;

void Put16(uint8_t *p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

void Put32(uint8_t *p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

// Coefficients of the luminance sum, each held in single precision as the formula demands.
float g_grey_scale = 1.0f / 255.0f;
float g_grey_r = 0.299f, g_grey_g = 0.587f, g_grey_b = 0.114f;

}  // namespace

BmpImage *BmpCreate(int bits_per_pixel, int width, int height) {
  // 24 bits only; the size limits keep every header field and the block size in 32 bits.
  if (bits_per_pixel != 24 || width <= 0 || height <= 0 || width > 16384 || height > 16384)
    return nullptr;
  BmpImage *img = (BmpImage *)calloc(1, sizeof(BmpImage));
  if (!img) return nullptr;
  img->width = (uint32_t)width;
  img->height = (uint32_t)height;
  img->row_size = ((uint32_t)width * 3 + 3) & ~3u;
  uint32_t image_size = img->row_size * img->height;
  img->file_size = kHeaderSize + image_size;
  img->data = (uint8_t *)calloc(1, img->file_size);
  if (!img->data) {
    free(img);
    return nullptr;
  }
  uint8_t *h = img->data;
  h[0] = 'B';
  h[1] = 'M';
  Put32(h + 2, img->file_size);
  Put32(h + 10, kHeaderSize);
  Put32(h + 14, 40);
  Put32(h + 18, img->width);
  Put32(h + 22, img->height);
  Put16(h + 26, 1);
  Put16(h + 28, 24);
  Put32(h + 34, image_size);
  Put32(h + 38, 1280);
  Put32(h + 42, 1024);
  return img;
}

void BmpFree(BmpImage *image) {
  if (!image) return;
  free(image->data);
  free(image);
}

void BmpSetPixel(BmpImage *image, int x, int y, uint8_t red, uint8_t green, uint8_t blue) {
  if (!image || x < 0 || y < 0 || (uint32_t)x >= image->width || (uint32_t)y >= image->height)
    return;
  uint8_t *p = image->data + kHeaderSize + (image->height - 1 - (uint32_t)y) * image->row_size +
               (uint32_t)x * 3;
  p[0] = blue;
  p[1] = green;
  p[2] = red;
}

int BmpSave(const BmpImage *image, const char *path) {
  if (!image) return 0;
  return HostSaveFile(path, image->data, image->file_size) ? 1 : 0;
}

const uint8_t *BmpData(const BmpImage *image) { return image ? image->data : nullptr; }
size_t BmpSize(const BmpImage *image) { return image ? image->file_size : 0; }

void GreyInit(void) {
  g_grey_scale = 1.0f / 255.0f;
  g_grey_r = 0.299f;
  g_grey_g = 0.587f;
  g_grey_b = 0.114f;
}

void RgbToGrey(const uint8_t rgb[3], uint8_t out[3]) {
  // volatile keeps every intermediate in single precision, whatever the compiler's
  // evaluation method, so the levels come out the same on every target.
  volatile float r = (float)rgb[0] * g_grey_scale;
  volatile float g = (float)rgb[1] * g_grey_scale;
  volatile float b = (float)rgb[2] * g_grey_scale;
  volatile float pr = g_grey_r * r;
  volatile float pg = g_grey_g * g;
  volatile float pb = g_grey_b * b;
  volatile float sum = pr + pg;
  sum = sum + pb;
  volatile float scaled = sum * 255.0f;
  int grey = (int)scaled;
  if (grey < 0) grey = 0;
  if (grey > 255) grey = 255;
  out[0] = out[1] = out[2] = (uint8_t)grey;
}
