// boxguard's tick rate against the wall clock: the hero walks 2 pixels a tick
// while D is held.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "glyphs.h"
#include "timing.h"
#include "xsession.h"

using xsession::Image;
using xsession::Rgb;
using xsession::Session;

namespace {

const int tol = 8;  // the window is 16-bit: colours come back rounded
const Rgb yellow{255, 255, 0};

// The protected (yellow) hero's head, body and feet around its "H" at (x, y).
bool hero_at(const Image& img, int x, int y) {
  return xsession::text_at(img, x, y, "H", yellow, std::nullopt, tol) &&
         xsession::text_at(img, x, y - 8, "O", yellow, std::nullopt, tol) &&
         xsession::text_at(img, x + 5, y + 16, "b", yellow, std::nullopt, tol) &&
         xsession::text_at(img, x - 5, y + 16, "d", yellow, std::nullopt, tol);
}

std::optional<int> hero_on_row(const Image& img, int y, int x0, int x1) {
  for (int x = x0; x <= x1; x++)
    if (hero_at(img, x, y)) return x;
  return std::nullopt;
}

}  // namespace

TEST(BoxguardRate, TheHeroWalksTwoPixelsATickAtSixtyTicksASecond) {
  // The program never seeds rand, so the hero's place is the first two numbers.
  srand(1);
  int hx = rand() % 640, hy = rand() % 480;
  auto measure = [&]() -> std::optional<double> {
    Session s;
    s.start(PROGRAM);
    s.wait_for_window();
    s.wait_for([&](const Image& i) { return hero_at(i, hx, hy); }, 15, "the hero at its first place");
    // The walk stays within the hero's first 180 ticks of protection, which no
    // enemy can break, and short of the right edge.
    s.key_down("d");
    int x = hx;
    xsession::RateFit fit = xsession::sample_rate(s, 2.6, [&](const xsession::TimedImage& ti, xsession::RateFit& f) {
      std::optional<int> seen = hero_on_row(ti.img, hy, x, 640);
      if (!seen) return true;  // covered by an enemy's digit for a frame
      x = *seen;
      if (x > hx) f.add(0, ti.t, x);  // walking, past the first tick's lag
      return x < 600;
    });
    s.key_up("d");
    s.tap("Escape");
    EXPECT_EQ(s.wait_exit().str(), "exit status 0");
    std::printf("boxguard hero: %s\n", fit.summary().c_str());
    if (fit.span() < 1.5) return std::nullopt;
    return fit.slope() / 2;
  };
  EXPECT_TRUE(xsession::rate_holds("boxguard ticks/s", 60, xsession::rate_tolerance, -1, measure));
}
