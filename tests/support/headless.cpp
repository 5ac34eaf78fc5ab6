#include "headless.h"

#include <cerrno>
#include <cstdlib>


namespace headless {

namespace {

GFX_DRIVER memory_screen_driver;

// Runs before allegro_exit (atexit order), so that it never tries to shut
// down a graphics driver that was never started.
void forget_screen() {
  gfx_driver = nullptr;
  if (screen) destroy_bitmap(screen);
  screen = nullptr;
}

}  // namespace

void start(int depth, int w, int h) {
  static bool started = false;
  if (!started) {
    install_allegro(SYSTEM_NONE, &errno, atexit);
    atexit(forget_screen);
    started = true;
  }
  set_color_depth(depth);
  if (screen) destroy_bitmap(screen);
  screen = create_bitmap(w, h);
  memory_screen_driver.name = "memory screen";
  memory_screen_driver.w = w;
  memory_screen_driver.h = h;
  memory_screen_driver.windowed = 1;
  gfx_driver = &memory_screen_driver;
}

Rgb pixel(BITMAP* bmp, int x, int y) {
  int c = getpixel(bmp, x, y);
  int d = bitmap_color_depth(bmp);
  return {getr_depth(d, c), getg_depth(d, c), getb_depth(d, c)};
}

int differing_pixels(BITMAP* a, BITMAP* b) {
  int n = 0;
  for (int y = 0; y < a->h; y++)
    for (int x = 0; x < a->w; x++)
      if (getpixel(a, x, y) != getpixel(b, x, y)) n++;
  return n;
}

}  // namespace headless
