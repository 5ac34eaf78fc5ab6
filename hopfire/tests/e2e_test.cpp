// hopfire as a person sees it: a real window on a private X display.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "glyphs.h"
#include "timing.h"
#include "xsession.h"

using xsession::Image;
using xsession::Rgb;
using xsession::Session;

namespace {

const Rgb white{255, 255, 255}, green{0, 255, 0}, red{255, 0, 0};

// Character c at (x, y) in colour fg, where a red enemy drawn later may
// cover some of it but not most of it.
bool glyph_shown(const Image& img, int x, int y, char c, Rgb fg) {
  int on = 0, covered = 0;
  for (int py = 0; py < 8; py++)
    for (int px = 0; px < 8; px++) {
      if (!xsession::glyph_bit(c, px, py)) continue;
      if (x + px >= img.width() || y + py >= img.height() || y + py < 0) continue;
      Rgb p = img.at(x + px, y + py);
      if (p == fg)
        on++;
      else if (p == red)
        covered++;
      else
        return false;
    }
  return on > covered;
}

// Top of the player "&" drawn at column x, if it shows anywhere in the window.
std::optional<int> player_row(const Image& img, int x) {
  for (int y = 0; y <= 472; y++)
    if (glyph_shown(img, x, y, '&', green)) return y;
  return std::nullopt;
}

bool game_over_shown(const Image& img) { return xsession::text_at(img, 284, 240, "Game Over", red); }

// The age in frames of an enemy drawn at height y while it falls.
std::optional<int> fall_age(int y) {
  for (int a = 0; a < 30; a++)
    if (10 + a * (a + 1) / 2 == y) return a;
  return std::nullopt;
}

// The top-left corners of the red "#" enemies in the window.
std::set<std::pair<int, int>> enemies(const Image& img) {
  // The first set pixel of the glyph, row by row.
  static const std::pair<int, int> first = [] {
    for (int py = 0; py < 8; py++)
      for (int px = 0; px < 8; px++)
        if (xsession::glyph_bit('#', px, py)) return std::make_pair(px, py);
    return std::make_pair(0, 0);
  }();
  std::set<std::pair<int, int>> found;
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++) {
      if (img.at(x, y) != red) continue;
      int gx = x - first.first, gy = y - first.second;
      if (!found.count({gx, gy}) && xsession::text_at(img, gx, gy, "#", red)) found.insert({gx, gy});
    }
  return found;
}

}  // namespace

TEST(HopfireWindow, WithNoInputAnEnemyReachesTheLandedPlayerAndGameOverWaitsForEsc) {
  Session s;
  s.start(PROGRAM);
  s.wait_for_window();
  Image img = s.wait_for(game_over_shown, 20, "\"Game Over\" centred on (320, 240)");
  EXPECT_TRUE(glyph_shown(img, 320, 458, '&', green)) << "the player stands on 458 below its start";
  for (int k = 0; k < 58; k++) EXPECT_TRUE(glyph_shown(img, 11 * k, 460, '_', white)) << "ground glyph " << k;
  for (int k = 0; k < 32; k++) {
    EXPECT_TRUE(glyph_shown(img, 5, 15 * k, '|', white)) << "left wall glyph " << k;
    EXPECT_TRUE(glyph_shown(img, 633, 15 * k, '|', white)) << "right wall glyph " << k;
  }

  // The game waits: nothing moves until ESC.
  xsession::pause(0.5);
  Image later = s.capture();
  int moved = 0;
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++)
      if (later.at(x, y) != img.at(x, y)) moved++;
  EXPECT_EQ(moved, 0);
  EXPECT_TRUE(s.running());
  EXPECT_EQ(s.hold_until_exit("Escape").str(), "exit status 0");
}

TEST(HopfireWindow, HoldingSpaceThrowsStarsThatKeepTheEnemiesOff) {
  Session s;
  s.start(PROGRAM);
  s.wait_for_window();
  s.press_until(
      "space",
      [](const Image& i) {
        for (int y = 380; y <= 458; y++)
          if (glyph_shown(i, 320, y, '*', white)) return true;
        return false;
      },
      15, "a white \"*\" over the player's column");
  // Without shots an enemy reaches the player in well under two seconds.
  xsession::pause(3);
  Image img = s.capture();
  EXPECT_FALSE(game_over_shown(img));
  EXPECT_TRUE(s.running());
  s.key_up("space");
  EXPECT_EQ(s.hold_until_exit("Escape").str(), "exit status 0");
}

TEST(HopfireWindow, LeftAndUpRunToTheWallAndClimbItOutOfTheWindow) {
  Session s;
  s.start(PROGRAM);
  s.wait_for_window();
  s.key_down("Left");
  s.key_down("Up");
  s.wait_for(
      [](const Image& i) {
        std::optional<int> y = player_row(i, 0);
        return y && *y < 300;
      },
      15, "the \"&\" high on the left wall");
  s.wait_for([](const Image& i) { return xsession::count_colour(i, green) == 0; }, 15,
             "the player gone past the top");
  s.key_up("Up");
  s.key_up("Left");
  EXPECT_EQ(s.hold_until_exit("Escape").str(), "exit status 0");
}

TEST(HopfireStart, WithoutADisplayItExitsWithStatus1AndSaysWhy) {
  std::string out, err;
  xsession::ExitStatus st = xsession::run_without_display(PROGRAM, {}, 20, &out, &err);
  EXPECT_EQ(st.str(), "exit status 1");
  EXPECT_EQ(err.rfind("hopfire: cannot start Allegro", 0), 0u) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
  EXPECT_EQ(err.find(": \n"), std::string::npos) << "no empty reason after a colon: " << err;
}

// The frame rate against the wall clock. Enemies drop in from y 10 and
// fall one pixel further each frame (10, 11, 13, 16, ...), so the height of a
// falling enemy tells its age in frames exactly. Frames last at least 20 ms,
// and with the game idle they last just that: 50 a second.
TEST(HopfireRate, IdleFramesLastTwentyMillisecondsFiftyASecond) {
  auto measure = []() -> std::optional<double> {
    Session s;
    s.start(PROGRAM);
    s.wait_for_window();
    // Shots straight up keep the enemies off the player standing still.
    s.key_down("space");
    // One track per falling enemy, by its column: x does not change in the air.
    std::map<int, std::pair<int, int>> last;  // x -> (track, age)
    int tracks = 0;
    xsession::RateFit fit = xsession::sample_rate(s, 20, [&](const xsession::TimedImage& ti, xsession::RateFit& f) {
      if (game_over_shown(ti.img)) return false;  // frames stop at the game-over screen
      for (auto [x, y] : enemies(ti.img)) {
        std::optional<int> age = fall_age(y);
        if (!age) continue;
        auto it = last.find(x);
        if (it == last.end() || *age < it->second.second)
          it = last.insert_or_assign(x, std::make_pair(tracks++, *age)).first;
        it->second.second = *age;
        f.add(it->second.first, ti.t, *age);
      }
      return f.span() < 5;
    });
    s.key_up("space");
    EXPECT_EQ(s.hold_until_exit("Escape").str(), "exit status 0");
    return fit.slope_over(5, "hopfire falling enemies");
  };
  // Frames are never shorter than 20 ms; on a busy machine the 1 ms rests of
  // the pacing wait overshoot and frames run a little longer, which is allowed.
  EXPECT_TRUE(xsession::rate_holds("hopfire frames/s", 50, xsession::rate_tolerance, 0.05, measure));
}
