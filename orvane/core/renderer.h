// The screen renderer of the Orvane core: turns each CRTC character into 16 (or 8) pixels of
// a frame buffer of 313 rows of 1024 pixels at the host surface's depth, hands the visible
// part (768 or 384 by 272) of the last picture the monitor completed to the host's surface,
// and writes screenshots of it.
// Timing: one drawing routine call per CRTC character; one present per shown frame.
#pragma once
#include <cstdint>

// The CRTC's three drawing routines for the current surface kind and render path.
struct CrtcDrawRoutines {
  void (*pixels)(uint16_t screen_word);  // first byte in the high half
  void (*border)(void);
  void (*black)(void);
};
extern CrtcDrawRoutines g_crtc_draw;

enum { RENDER_LOW = 1, RENDER_HIGH = 2, RENDER_HIGHER = 4 };
enum { FRAME_BUFFER_WIDTH = 1024, FRAME_BUFFER_ROWS = 313 };

void RendererInit(void);
// 1, 2 or 4 (another value changes nothing).  Set while there is no frame buffer (before the
// core starts), it is kept for the next start-up, which otherwise begins at High.
void SetRenderingAccuracy(int accuracy);
int GetRenderingAccuracy(void);
int SetupWindowedRenderer(void);
int SetupFullScreenRenderer(int width, int height, int depth);
void ReserveColourCacheEntry(int index);
void SetRendererPen(const uint8_t rgb[3], int pen);
void SetRendererMode(int mode);
int GetRendererMode(void);
void SetRendererScroll(int n);
void SelectRenderPath(int path);
// The CPC+ sprite path: the screen word in front of the next character (the previous
// character's, or the one latched at line start), whose bits the horizontal scroll brings in.
void SetRendererPreviousWord(uint16_t word);
void SelectSurfaceRenderers(int kind);
void PresentScreen(void);
int IsRendererReady(void);
void ClearFrameBuffer(void);
void RestartFrameBuffer(void);
// The monitor's vertical flyback (the CRTC calls it): when the picture just ended was drawn
// whole, it becomes the one that presents, screenshots and pixel reads show; drawing goes on
// at row 0 of the other buffer.
void FrameBufferFlyback(int whole);
void NextFrameBufferRow(void);
// Colour of pixel (x, y) of the shown picture; 0 outside it or without a frame buffer.
int ReadFrameBufferPixel(int x, int y, uint8_t *red, uint8_t *green, uint8_t *blue);
// A path ending in ".png" (any case) is written as PNG through the installed writer, any other
// as a 24-bit BMP through the host; 1 on success.
int WriteScreenSnapshot(const char *path);

// PNG screenshots go through the frontend's PNG writer, which the host installs (the core
// does not link it). The pixel routine and the text record have the writer's own layout.
typedef void (*ScreenshotPixelFn)(int x, int y, uint8_t *red, uint8_t *green, uint8_t *blue,
                                  void *user);
struct ScreenshotText {
  const char *title;
  const char *author;
  const char *description;
  const char *software;
};
typedef int (*ScreenshotPngWriter)(const char *path, int width, int height,
                                   ScreenshotPixelFn pixel, void *user,
                                   const ScreenshotText *text, int half_width);
void SetScreenshotPngWriter(ScreenshotPngWriter writer);  // null: no PNG screenshots
void SetScreenshotAuthor(const char *author);             // copied, at most 80 characters
const char *GetScreenshotAuthor(void);
void FreeFrameBuffer(void);

// The visible picture's size at the current accuracy (768 or 384 by 272).
int GetPictureWidth(void);
int GetPictureHeight(void);
// The 8-bit back end's cache entry (RGB and flags) for the host's palette; 0 when out of range.
int GetColourCacheEntry(int index, uint8_t rgb[3], int *flags);
// The palette index or host pixel value of pen 0-31.
uint32_t GetPenPixel(int pen);
// The pens of the 8 pixel positions of a screen byte in mode 0-3, as the renderer draws them
// (the debugger's graphics view shows memory through the same tables).
const uint8_t *GetModePixelPens(int mode, uint8_t byte);
// The current frame-buffer row and the column of the write pointer within it.
int GetFrameBufferRow(void);
int GetFrameBufferColumn(void);
