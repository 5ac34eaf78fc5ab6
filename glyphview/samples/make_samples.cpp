// Writes the viewer's sample pictures into the current folder:
//   cmake --build <build> --target glyphview_samples
//   (cd glyphview/samples && <build>/glyphview/glyphview_samples)
#include <allegro.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

void save(const char* name, BITMAP* bmp) {
  PALETTE pal;
  generate_332_palette(pal);
  if (save_bitmap(name, bmp, pal) != 0) {
    std::fprintf(stderr, "cannot write %s\n", name);
    std::exit(1);
  }
  destroy_bitmap(bmp);
}

// A sunset: a sky from dark blue to orange, a sun, and dark hills.
BITMAP* sunset() {
  BITMAP* b = create_bitmap(80, 60);
  for (int y = 0; y < 60; y++)
    for (int x = 0; x < 80; x++) {
      int t = y * 255 / 59;
      int c = makecol(40 + t * 215 / 255, 20 + t * 120 / 255, 120 - t * 100 / 255);
      double dx = x - 55, dy = y - 34;
      if (dx * dx + dy * dy < 64) c = makecol(255, 240, 160);
      double hill = 44 + 6 * std::sin(x / 9.0) + 3 * std::sin(x / 4.0);
      if (y > hill) c = makecol(20, 60 - (y - 44), 30);
      putpixel(b, x, y, c);
    }
  return b;
}

// The eight brightness bands of the ramp, dark to bright, in grey.
BITMAP* ramp() {
  BITMAP* b = create_bitmap(80, 16);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 80; x++) {
      int v = (x / 10) * 100 / 3 + 16;
      putpixel(b, x, y, makecol(v, v, v));
    }
  return b;
}

// A smiling face.
BITMAP* smiley() {
  BITMAP* b = create_bitmap(32, 32);
  clear_to_color(b, makecol(0, 0, 0));
  circlefill(b, 16, 16, 14, makecol(255, 220, 0));
  circlefill(b, 11, 12, 2, makecol(40, 20, 0));
  circlefill(b, 21, 12, 2, makecol(40, 20, 0));
  arc(b, 16, 16, itofix(160), itofix(224), 9, makecol(160, 40, 0));
  return b;
}

}  // namespace

int main() {
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(32);
  save("sunset.bmp", sunset());
  save("ramp.bmp", ramp());
  save("smiley.bmp", smiley());
  return 0;
}
END_OF_MAIN()
