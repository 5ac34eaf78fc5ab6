// hopfire's frame rate against the wall clock. Enemies drop in from y 10 and
// fall one pixel further each frame (10, 11, 13, 16, ...), so the height of a
// falling enemy tells its age in frames exactly. Frames last at least 20 ms,
// and with the game idle they last just that: 50 a second.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <utility>

#include "glyphs.h"
#include "timing.h"
#include "xsession.h"

using xsession::Image;
using xsession::Rgb;
using xsession::Session;

namespace {

const Rgb red{255, 0, 0};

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

bool game_over_shown(const Image& img) { return xsession::text_at(img, 284, 240, "Game Over", red); }

}  // namespace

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
