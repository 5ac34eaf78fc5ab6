// rockspin as a person sees it: a real window on a private X display.
#include <gtest/gtest.h>

#include <optional>
#include <string>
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

// Whether pixel (px, py) of rows of 8x8 text is a glyph pixel.
bool text_bit(const std::vector<std::string>& rows, int px, int py) {
  const std::string& row = rows[py / 8];
  return px / 8 < int(row.size()) && xsession::glyph_bit(row[px / 8], px % 8, py % 8);
}

// Text whose glyph pixels all show white and whose other pixels are mostly
// black. Asteroids drift at random and may lie over part of it, adding white
// pixels but never taking any away.
struct Pattern {
  std::vector<std::pair<int, int>> on, off;  // offsets from the placement point
};

Pattern upright(const std::vector<std::string>& rows, int width) {
  Pattern p;
  for (int py = 0; py < 8 * int(rows.size()); py++)
    for (int px = 0; px < width; px++) (text_bit(rows, px, py) ? p.on : p.off).push_back({px, py});
  return p;
}

// The ship turned a quarter clockwise about its centre (28, 12), nose to the
// right: sprite pixel (px, py) shows at (x + 11 - py, y + px - 28).
Pattern ship_facing_right() {
  Pattern p;
  for (int py = 0; py < 24; py++)
    for (int px = 0; px < 56; px++) (text_bit(ship_rows, px, py) ? p.on : p.off).push_back({11 - py, px - 28});
  return p;
}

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

bool ship_upright_at_centre(const Image& img) { return shows(img, 292, 228, upright(ship_rows, 56)); }

bool start_field(const Image& img) {
  return ship_upright_at_centre(img) && shows(img, 2, 2, upright({"Score: 0"}, 64));
}

// The top of a shot "^" flying straight up from the ship's centre column.
std::optional<int> shot_top(const Image& img, int from_y, int to_y) {
  for (int y = from_y; y < to_y; y++)
    if (xsession::text_at(img, 316, y, "^", white, black, tol)) return y;
  return std::nullopt;
}

void start(Session& s) {
  s.start(PROGRAM);
  s.wait_for_window();
  s.wait_for(start_field, 15, "the ship upright at the centre and \"Score: 0\"");
}

// Where the pattern shows first, row by row, within the given ranges.
std::optional<std::pair<int, int>> find_ship(const Image& img, const Pattern& p, int x0, int x1, int y0,
                                             int y1) {
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++)
      if (shows(img, x, y, p)) return std::make_pair(x, y);
  return std::nullopt;
}

}  // namespace

TEST(RockspinWindow, StartsWithTheShipUprightAtTheCentreAndScore0AndEndsOnEsc) {
  Session s;
  start(s);
  Image img = s.capture();
  int white_elsewhere = 0;
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++) {
      bool ship = x >= 292 && x < 348 && y >= 228 && y < 252, text = x < 80 && y < 12;
      if (!ship && !text && img.at(x, y).near(white, tol)) white_elsewhere++;
    }
  EXPECT_GT(white_elsewhere, 100) << "the asteroids are drawn too";
  EXPECT_EQ(s.hold_until_exit("Escape").str(), "exit status 0");
}

TEST(RockspinWindow, SpaceFiresShotsThatFlyUpFromTheShip) {
  Session s;
  start(s);
  s.key_down("space");
  int first = 0;
  s.wait_for(
      [&](const Image& img) {
        auto y = shot_top(img, 60, 224);
        if (y) first = *y;
        return y.has_value();
      },
      20, "a shot above the ship");
  // One shot a second flies up the column, so a later one shows higher up
  // even when an asteroid covers the first.
  s.wait_for([&](const Image& img) { return shot_top(img, 0, first - 10).has_value(); }, 20,
             "the shot further up");
  s.key_up("space");
  // A shot may have hit an asteroid by now, so the score is left out.
  EXPECT_TRUE(ship_upright_at_centre(s.capture())) << "the ship stands where it was";
  EXPECT_EQ(s.hold_until_exit("Escape").str(), "exit status 0");
}

TEST(RockspinWindow, TheRightArrowTurnsTheShipToFaceRight) {
  Session s;
  start(s);
  const Pattern facing_right = ship_facing_right();
  s.key_down("Right");
  s.wait_for(
      [&](const Image& img) {
        for (int y = 190; y <= 250; y++)
          for (int x = 300; x < 640; x++)
            if (shows(img, x, y, facing_right)) return true;
        return false;
      },
      10, "the ship with its nose to the right");
  s.key_up("Right");
  EXPECT_FALSE(start_field(s.capture())) << "no longer upright at the centre";
  EXPECT_EQ(s.hold_until_exit("Escape").str(), "exit status 0");
}

TEST(RockspinStart, WithoutADisplayItExitsWithStatus1AndSaysWhy) {
  std::string out, err;
  xsession::ExitStatus st = xsession::run_without_display(PROGRAM, {}, 20, &out, &err);
  EXPECT_EQ(st.str(), "exit status 1");
  EXPECT_NE(err.find("rockspin: cannot start Allegro"), std::string::npos) << err;
}

// The step rate against the wall clock: with RIGHT held the ship turns to face
// right and flies at its top speed of 2 pixels a step.
TEST(RockspinRate, TheShipFliesRightAtTwoPixelsAStepAtThirtyStepsASecond) {
  const Pattern right = ship_facing_right();
  auto measure = [&]() -> std::optional<double> {
    Session s;
    s.start(PROGRAM);
    s.wait_for_window();
    // The turn takes 8 steps and the ship is at full speed after 5 of them, so
    // once it faces right it flies straight along one row.
    std::pair<int, int> at;
    s.press_until(
        "Right",
        [&](const Image& i) {
          auto found = find_ship(i, right, 300, 600, 190, 250);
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
    EXPECT_EQ(s.hold_until_exit("Escape").str(), "exit status 0");
    return fit.slope_over(2, "rockspin ship", 2);
  };
  EXPECT_TRUE(xsession::rate_holds("rockspin steps/s", 30, xsession::rate_tolerance, -1, measure));
}
