// rockspin's step rate against the wall clock: with RIGHT held the ship turns
// to face right and flies at its top speed of 2 pixels a step.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "glyphs.h"
#include "timing.h"
#include "xsession.h"

using xsession::Image;
using xsession::Rgb;
using xsession::Session;

namespace {

const Rgb white{255, 255, 255}, black{0, 0, 0};
const int tol = 8;  // 16-bit colours are rounded on their way to the display

const std::vector<std::string> ship_rows = {"  /^\\ ", " / _ \\", "|*| |*|"};

// The ship turned a quarter clockwise, nose to the right, placed at (x, y):
// its glyph pixels, and the pixels between them that are not.
struct Pattern {
  std::vector<std::pair<int, int>> on, off;
};

Pattern ship_facing_right() {
  Pattern p;
  for (int py = 0; py < 24; py++)
    for (int px = 0; px < 56; px++) {
      const std::string& row = ship_rows[py / 8];
      bool on = px / 8 < int(row.size()) && xsession::glyph_bit(row[px / 8], px % 8, py % 8);
      (on ? p.on : p.off).push_back({11 - py, px - 28});
    }
  return p;
}

// Asteroids drifting over the ship add white pixels but take none away.
bool shows(const Image& img, int x, int y, const Pattern& p) {
  for (auto [dx, dy] : p.on) {
    int px = x + dx, py = y + dy;
    if (px < 0 || py < 0 || px >= 640 || py >= 480 || !img.at(px, py).near(white, tol)) return false;
  }
  int dark = 0;
  for (auto [dx, dy] : p.off) {
    int px = x + dx, py = y + dy;
    if (px >= 0 && py >= 0 && px < 640 && py < 480 && img.at(px, py).near(black, tol)) dark++;
  }
  return dark >= int(p.off.size()) * 85 / 100;
}

std::optional<std::pair<int, int>> find_ship(const Image& img, const Pattern& p, int x0, int x1, int y0,
                                             int y1) {
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++)
      if (shows(img, x, y, p)) return std::make_pair(x, y);
  return std::nullopt;
}

}  // namespace

TEST(RockspinRate, TheShipFliesRightAtTwoPixelsAStepAtThirtyStepsASecond) {
  const Pattern right = ship_facing_right();
  auto measure = [&]() -> std::optional<double> {
    Session s;
    s.start(PROGRAM);
    s.wait_for_window();
    s.key_down("Right");
    // The turn takes 8 steps and the ship is at full speed after 5 of them, so
    // once it faces right it flies straight along one row.
    std::pair<int, int> at;
    s.wait_for(
        [&](const Image& i) {
          auto found = find_ship(i, right, 300, 420, 190, 250);
          if (found) at = *found;
          return found.has_value();
        },
        15, "the ship facing right");
    int x = at.first;
    xsession::RateFit fit = xsession::sample_rate(s, 15, [&](const xsession::TimedImage& ti, xsession::RateFit& f) {
      auto found = find_ship(ti.img, right, x, 639, at.second, at.second);
      if (!found) return true;  // an asteroid over the ship
      x = found->first;
      f.add(0, ti.t, x);
      return x < 600;  // short of the wrap at the right edge
    });
    s.key_up("Right");
    s.tap("Escape");
    EXPECT_EQ(s.wait_exit().str(), "exit status 0");
    std::printf("rockspin ship: %s\n", fit.summary().c_str());
    if (fit.span() < 2) return std::nullopt;
    return fit.slope() / 2;
  };
  EXPECT_TRUE(xsession::rate_holds("rockspin steps/s", 30, xsession::rate_tolerance, -1, measure));
}
