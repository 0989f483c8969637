// The SDL side of Solvind32's picture: the screen surface and the 1024 x 624 back buffer in
// its format, the 8-bit palette, presentation of the picture rectangle, the caption.  Called
// by emulator_main at start-up, on every frame and around the window/full-screen switch.
#include <SDL.h>
#undef main

#include <cstdio>

#include "emulator.h"
#include "solvind.h"
#include "video.h"

namespace solvind {

namespace {
// The display surface belongs to SDL, so shutdown only drops the pointer; `back` is created here
// and must be freed here.
SDL_Surface* screen;
SDL_Surface* back;
// Set only after a successful SDL_LockSurface, so an unlock without a matching lock does nothing.
bool locked;
}  // namespace

int video_set_palette(void) {
  if (const int r = video_compute_colours()) return r;
  if (solvind_config.scr_depth == 8 && screen && screen->format->palette) {
    SDL_Color colours[256];
    const SDL_Palette* current = screen->format->palette;
    // Starts from the palette in use, because only entries 0, 16 to 47 and 255 are replaced below;
    // hardware colour 5, for example, lands in entry 21.
    for (int i = 0; i < 256; ++i)
      colours[i] = i < current->ncolors ? current->colors[i] : SDL_Color{0, 0, 0, 0};
    colours[255] = SDL_Color{255, 255, 255, 0};  // the text overlay's white
    colours[0] = SDL_Color{0, 0, 0, 0};
    for (int i = 0; i < 32; ++i)
      colours[16 + i] = SDL_Color{Video.hw_rgb[i][0], Video.hw_rgb[i][1], Video.hw_rgb[i][2], 0};
    if (!SDL_SetPalette(screen, SDL_LOGPAL | SDL_PHYSPAL, colours, 0, 256)) return ERR_PALETTE;
    // The back buffer gets the same table, so pixel indices mean the same colours on both sides of
    // the blit.
    if (back) SDL_SetPalette(back, SDL_LOGPAL, colours, 0, 256);
  }
  return 0;
}

int video_init(void) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) return ERR_VIDEO_START;
  Uint32 flags = SDL_HWSURFACE | SDL_ANYFORMAT | SDL_HWPALETTE;
  if (!solvind_config.scr_window) flags |= SDL_FULLSCREEN;
  screen = SDL_SetVideoMode(solvind_config.scr_width, solvind_config.scr_height, solvind_config.scr_bpp, flags);
  if (!screen) {
    std::fprintf(stderr, "Could not set requested video mode: %s\n", SDL_GetError());
    return ERR_VIDEO_MODE;
  }
  // SDL_ANYFORMAT lets SDL choose another depth than scr_bpp; the real one must be stored before
  // video_set_palette tests it.
  solvind_config.scr_depth = screen->format->BitsPerPixel;
  if (const int r = video_set_palette()) return r;
  const SDL_PixelFormat* f = screen->format;
  back = SDL_CreateRGBSurface(SDL_HWSURFACE, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT, solvind_config.scr_depth,
                              f->Rmask, f->Gmask, f->Bmask, 0);
  if (!back) {
    std::fprintf(stderr, "Could not allocate back buffer.\n");
    return ERR_BACK_BUFFER;
  }
  // The first call ran before the back buffer existed, so its palette is filled now.
  if (solvind_config.scr_depth == 8) video_set_palette();
  if (!video_lock()) return ERR_BACK_BUFFER;
  // Counted in 4-byte units whatever the depth: 4096 bytes give 1024.
  solvind_config.scr_pitch = back->pitch / 4;
  video_select_renderers();
  // Needed even after video_lock, which passes the address on only for surfaces that must be
  // locked.
  video_set_back_buffer(back->pixels, back->pitch, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT);
  video_unlock();
  video_set_offsets(1);
  SDL_FillRect(back, nullptr, SDL_MapRGB(back->format, 0, 0, 0));
  SDL_ShowCursor(SDL_DISABLE);
  SDL_WM_SetCaption("Solvind32 v4.1.0", "Solvind32");
  return 0;
}

bool video_lock(void) {
  if (!back) return false;
  if (SDL_MUSTLOCK(back)) {
    if (SDL_LockSurface(back) < 0) return false;
    locked = true;
    // The pixel address may change from one lock to the next, so it is handed over each time.
    video_set_back_buffer(back->pixels, back->pitch, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT);
  }
  return true;
}

void video_unlock(void) {
  if (back && locked) SDL_UnlockSurface(back);
  locked = false;
}

// The back buffer must be unlocked by now, as SDL does not blit locked surfaces.
void video_display(void) {
  if (!back || !screen) return;
  SDL_Rect src = {static_cast<Sint16>(Video.src_x), static_cast<Sint16>(Video.src_y),
                  static_cast<Uint16>(Video.width), static_cast<Uint16>(Video.height)};
  // The blit ignores the zero size and writes the clipped one back, which SDL_UpdateRects then
  // uses.
  SDL_Rect dst = {static_cast<Sint16>(Video.dst_x), static_cast<Sint16>(Video.dst_y), 0, 0};
  SDL_UpperBlit(back, &src, screen, &dst);
  SDL_UpdateRects(screen, 1, &dst);
}

void video_shutdown(void) {
  video_unlock();
  if (back) SDL_FreeSurface(back);
  back = nullptr;
  screen = nullptr;
  video_set_back_buffer(nullptr, solvind_config.scr_pitch * 4, 0, 0);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace solvind
