/*
 * Checks captured pictures against text as Allegro's own font draws it. The font is rendered once,
 * on first use, into an in-memory sheet with one cell per character code. glyph_bit reads that
 * sheet, and text_mismatch walks a string cell by cell, comparing the capture with it. Colour
 * counting needs the capture alone.
 */
#include "glyphs.h"

#include <allegro.h>

#include <cerrno>
#include <mutex>

namespace xsession {

namespace {

// Allegro without a system driver: its font and memory bitmaps only.
BITMAP* glyph_sheet() {
  static BITMAP* sheet = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    install_allegro(SYSTEM_NONE, &errno, atexit);
    sheet = create_bitmap_ex(8, 8 * 256, 8);
    clear_to_color(sheet, 0);
    for (int c = 32; c < 127; c++) {
      char s[2] = {char(c), 0};
      textout_ex(sheet, font, s, 8 * c, 0, 1, -1);
    }
  });
  return sheet;
}

}  // namespace

bool glyph_bit(char c, int px, int py) {
  // 'A' is code 65, so its cell starts at column 520. Codes outside 32..126 were never drawn and
  // read as blank; the cast keeps high codes from giving a negative column.
  return getpixel(glyph_sheet(), 8 * (unsigned char)c + px, py) == 1;
}

std::string text_mismatch(const Image& img, int x, int y, const std::string& text, Rgb fg,
                          std::optional<Rgb> bg, int tolerance) {
  std::string report;
  int bad = 0;
  for (size_t i = 0; i < text.size(); i++) {
    for (int py = 0; py < 8; py++) {
      for (int px = 0; px < 8; px++) {
        int ix = x + 8 * int(i) + px, iy = y + py;
        if (ix < 0 || iy < 0 || ix >= img.width() || iy >= img.height()) continue;
        bool on = glyph_bit(text[i], px, py);
        if (!on && !bg) continue;
        Rgb want = on ? fg : *bg;
        Rgb got = img.at(ix, iy);
        if (!got.near(want, tolerance)) {
          // Details stop after three pixels, while the count goes on for the total.
          if (++bad <= 3)
            report += "'" + std::string(1, text[i]) + "' pixel (" + std::to_string(ix) + ", " +
                      std::to_string(iy) + ") is " + got.str() + ", want " + want.str() + "; ";
        }
      }
    }
  }
  if (bad) report += std::to_string(bad) + " pixels differ for \"" + text + "\"";
  return report;
}

int count_colour(const Image& img, Rgb colour, int tolerance) {
  int n = 0;
  for (int y = 0; y < img.height(); y++)
    for (int x = 0; x < img.width(); x++)
      if (img.at(x, y).near(colour, tolerance)) n++;
  return n;
}

}  // namespace xsession
