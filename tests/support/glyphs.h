// What Allegro's built-in 8x8 font draws, for checking captures of programs
// that draw all their pictures as text.
#pragma once

#include <optional>
#include <string>

#include "xsession.h"

namespace xsession {

// Whether pixel (px, py), each 0..7, of character `c` is set in Allegro's font.
bool glyph_bit(char c, int px, int py);

// Checks `text` drawn with its top-left corner at (x, y): every glyph pixel
// in `fg` and, when `bg` is given, every other pixel of its cells in `bg`;
// pixels outside the image are skipped. Returns "" on a match, otherwise the
// first mismatches.
std::string text_mismatch(const Image& img, int x, int y, const std::string& text, Rgb fg,
                          std::optional<Rgb> bg = std::nullopt, int tolerance = 0);

// Whether `text` shows at (x, y) as text_mismatch checks it.
inline bool text_at(const Image& img, int x, int y, const std::string& text, Rgb fg,
                    std::optional<Rgb> bg = std::nullopt, int tolerance = 0) {
  return text_mismatch(img, x, y, text, fg, bg, tolerance).empty();
}

// Counts the pixels of `img` within `tolerance` of `colour`.
int count_colour(const Image& img, Rgb colour, int tolerance = 0);

}  // namespace xsession
