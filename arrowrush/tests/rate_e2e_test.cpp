// arrowrush's tick rate against the wall clock: the clock runs down 0.01 a
// tick, 100 ticks a second, so it keeps pace with the wall clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "glyphs.h"
#include "timing.h"
#include "xsession.h"

using xsession::Image;
using xsession::Rgb;
using xsession::Session;

namespace {

const Rgb white{255, 255, 255}, black{0, 0, 0};

// Character c at double size with its top-left corner at (x, y).
bool big_char_at(const Image& img, int x, int y, char c) {
  for (int py = 0; py < 8; py++)
    for (int px = 0; px < 8; px++) {
      Rgb want = xsession::glyph_bit(c, px, py) ? white : black;
      for (int d = 0; d < 4; d++)
        if (img.at(x + 2 * px + d % 2, y + 2 * py + d / 2) != want) return false;
    }
  return true;
}

// The seconds on the clock line "Time left: dd.dd" while it is white (above
// two seconds left) and has two digits before the point.
std::optional<double> clock_value(const Image& img) {
  const int x0 = 320 - 8 * 16, y = 296;
  std::string digits;
  for (int i = 11; i < 16; i++) {
    char found = 0;
    for (char c : std::string("0123456789.")) {
      if (big_char_at(img, x0 + 16 * i, y, c)) {
        found = c;
        break;
      }
    }
    if (!found) return std::nullopt;
    digits += found;
  }
  if (digits[2] != '.') return std::nullopt;
  return std::stod(digits);
}

}  // namespace

TEST(ArrowrushRate, TheClockRunsDownAHundredthATickAtAHundredTicksASecond) {
  auto measure = []() -> std::optional<double> {
    Session s;
    s.start(PROGRAM);
    s.wait_for_window();
    s.wait_for([](const Image& i) { return clock_value(i).has_value(); }, 15, "the clock of level 1");
    xsession::RateFit fit = xsession::sample_rate(s, 15, [](const xsession::TimedImage& ti, xsession::RateFit& f) {
      if (std::optional<double> v = clock_value(ti.img)) f.add(0, ti.t, -*v);
      return f.span() < 5;
    });
    s.tap("Escape");
    s.tap("a");
    xsession::pause(0.3);
    s.tap("b");
    EXPECT_EQ(s.wait_exit().str(), "exit status 0");
    std::printf("arrowrush clock: %s\n", fit.summary().c_str());
    if (fit.span() < 5) return std::nullopt;
    // Clock seconds per wall-clock second, times the 100 ticks that make one.
    return fit.slope() * 100;
  };
  EXPECT_TRUE(xsession::rate_holds("arrowrush ticks/s", 100, xsession::rate_tolerance, -1, measure));
}
