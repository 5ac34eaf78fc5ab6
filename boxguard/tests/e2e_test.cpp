// boxguard as a person sees it: a real window on a private X display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "glyphs.h"
#include "timing.h"
#include "xsession.h"

using xsession::Image;
using xsession::Rgb;
using xsession::Session;

namespace {

// The window is 16-bit: colours come back rounded.
const int tol = 8;
const Rgb white{255, 255, 255}, red{255, 0, 0}, yellow{255, 255, 0}, black{0, 0, 0};

bool status_is(const Image& img, int deletes) {
  std::string line = "You have " + std::to_string(deletes) + " deletes left, use them wisely...";
  return xsession::text_at(img, 0, 0, line, white, std::nullopt, tol);
}

std::optional<int> status_count(const Image& img) {
  for (int n = 3; n >= -3; n--)
    if (status_is(img, n)) return n;
  return std::nullopt;
}

// The hero's head, body and feet around its "H" at (x, y).
bool hero_at(const Image& img, int x, int y, Rgb c) {
  return xsession::text_at(img, x, y, "H", c, std::nullopt, tol) &&
         xsession::text_at(img, x, y - 8, "O", c, std::nullopt, tol) &&
         xsession::text_at(img, x + 5, y + 16, "b", c, std::nullopt, tol) &&
         xsession::text_at(img, x - 5, y + 16, "d", c, std::nullopt, tol);
}

// The x of the hero on row y with its "H" between x0 and x1, or -1.
int hero_on_row(const Image& img, int y, int x0, int x1, Rgb c) {
  for (int x = x0; x <= x1; x++)
    if (hero_at(img, x, y, c)) return x;
  return -1;
}

// The 28 "o" of a box centred on (x, y).
bool box_at(const Image& img, int x, int y) {
  for (int i = -3; i <= 3; i++) {
    const int spots[4][2] = {{x - 20, y + 8 * i}, {x + 20, y + 8 * i}, {x + 8 * i, y - 20}, {x + 8 * i, y + 20}};
    for (const auto& s : spots)
      if (!xsession::text_at(img, s[0], s[1], "o", red, std::nullopt, tol)) return false;
  }
  return true;
}

}  // namespace

TEST(BoxguardWindow, ShowsTheStatusLineAndTheProtectedHeroAtItsFirstPlaceAndDAndAMoveIt) {
  // The program never seeds rand, so the hero's place is the first two numbers.
  srand(1);
  int hx = rand() % 640, hy = rand() % 480;
  Session s;
  s.start(PROGRAM);
  s.wait_for_window();
  // The window opens under the program's name and is titled a moment later.
  std::string title = s.window_title();
  for (int i = 0; i < 100 && title != "sprintjam"; i++) {
    xsession::pause(0.05);
    title = s.window_title();
  }
  EXPECT_EQ(title, "sprintjam");
  s.wait_for([&](const Image& i) { return status_is(i, 3) && hero_at(i, hx, hy, yellow); }, 10,
             "the status line and the yellow hero at its first place");
  // Quickly, before the enemies reach the hero (about two seconds in).
  int moved = -1;
  s.hold_until("d", [&](const Image& i) { return (moved = hero_on_row(i, hy, hx + 12, hx + 80, yellow)) >= 0; },
               3, "the hero moved right");
  s.hold_until("a", [&](const Image& i) { return hero_on_row(i, hy, moved - 60, moved - 8, yellow) >= 0; }, 3,
               "the hero moved back left");
  EXPECT_EQ(s.hold_until_exit("Escape").str(), "exit status 0");
}

TEST(BoxguardWindow, ClickPlacesARedSquareOnTheMouseForAboutTwoSecondsAndSpendsADelete) {
  // Allegro may pass over the pointer's moves while it still places its own
  // mouse, and the window shows no pointer to check: a click whose delete went
  // elsewhere is tried again in a new game. A box that never lands on the
  // mouse fails every game.
  const int games = 3;
  for (int game = 1; game <= games; game++) {
    SCOPED_TRACE("game " + std::to_string(game));
    Session s;
    s.start(PROGRAM);
    s.wait_for_window();
    s.wait_for([](const Image& i) { return status_count(i).has_value(); }, 10, "the status line");
    // Only once the game is running does Allegro surely see the pointer move, so a
    // box placed now lands where the pointer is. The first move makes sure the second is a motion.
    s.move_mouse(390, 290);
    s.move_mouse(400, 300);
    xsession::pause(0.1);
    Image before = s.wait_for([](const Image& i) { return status_count(i).has_value(); }, 10, "the status line");
    int deletes = *status_count(before);
    ASSERT_FALSE(box_at(before, 400, 300));
    // The button is looked at once per tick: a click that a busy program sleeps
    // through places nothing and spends nothing, and is made again.
    auto seen = [&](const Image& i) {
      std::optional<int> n = status_count(i);
      return box_at(i, 400, 300) || (n && *n != deletes);
    };
    Image img;
    auto pressed = std::chrono::steady_clock::now();
    for (int tries = 1;; tries++) {
      pressed = std::chrono::steady_clock::now();
      s.click(1);
      try {
        img = s.wait_for(seen, 5, "the box on the mouse");
        break;
      } catch (const std::exception&) {
        if (tries == 5) throw;
      }
    }
    if (!box_at(img, 400, 300) && game < games) continue;
    ASSERT_TRUE(box_at(img, 400, 300)) << "the box on the mouse";
    EXPECT_TRUE(status_is(img, deletes - 1)) << "one delete spent";
    s.wait_for([&](const Image& i) { return !box_at(i, 400, 300); }, 15, "the box gone");
    // The fuse runs from the press, when the box is placed; the first frame
    // that shows it comes only after the release and a capture, later under load.
    double lasted = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
    EXPECT_GT(lasted, 1.5);
    EXPECT_LT(lasted, 8.0);
    EXPECT_EQ(s.hold_until_exit("Escape").str(), "exit status 0");
    break;
  }
}

TEST(BoxguardWindow, LeftAloneTheGameEndsInGameOverAtTheCentreAndOnlyEscEndsIt) {
  Session s;
  s.start(PROGRAM);
  s.wait_for_window();
  s.move_mouse(600, 20);
  Image img = s.wait_for(
      [](const Image& i) { return xsession::text_at(i, 320, 240, "GAME OVER", red, black, tol); }, 60,
      "GAME OVER");
  EXPECT_TRUE(status_is(img, 0)) << "the last frame stays under the message";
  s.press_close_button();
  xsession::pause(0.5);
  EXPECT_TRUE(s.running()) << "the close button does nothing on this screen";
  EXPECT_EQ(s.hold_until_exit("Escape").str(), "exit status 0");
}

TEST(BoxguardWindow, CloseButtonEndsPlayWithStatus0) {
  Session s;
  s.start(PROGRAM);
  s.wait_for_window();
  s.wait_for([](const Image& i) { return status_count(i).has_value(); }, 10, "the status line");
  s.press_close_button();
  EXPECT_EQ(s.wait_exit().str(), "exit status 0");
}

TEST(BoxguardStart, WithoutADisplayItExitsWithStatus1AndSaysWhy) {
  std::string out, err;
  xsession::ExitStatus st = xsession::run_without_display(PROGRAM, {}, 20, &out, &err);
  EXPECT_EQ(st.str(), "exit status 1");
  EXPECT_NE(err.find("boxguard: cannot start Allegro"), std::string::npos) << err;
}

// The tick rate against the wall clock: the hero walks 2 pixels a tick while D
// is held.
TEST(BoxguardRate, TheHeroWalksTwoPixelsATickAtSixtyTicksASecond) {
  // The program never seeds rand, so the hero's place is the first two numbers.
  srand(1);
  int hx = rand() % 640, hy = rand() % 480;
  auto measure = [&]() -> std::optional<double> {
    Session s;
    s.start(PROGRAM);
    s.wait_for_window();
    s.wait_for([&](const Image& i) { return hero_at(i, hx, hy, yellow); }, 15, "the hero at its first place");
    // The walk stays within the hero's first 180 ticks of protection, which no
    // enemy can break, and short of the right edge.
    s.key_down("d");
    int x = hx;
    xsession::RateFit fit = xsession::sample_rate(s, 2.6, [&](const xsession::TimedImage& ti, xsession::RateFit& f) {
      int seen = hero_on_row(ti.img, hy, x, 640, yellow);  // the hero protected
      if (seen < 0) return true;  // covered by an enemy's digit for a frame
      x = seen;
      if (x > hx) f.add(0, ti.t, x);  // walking, past the first tick's lag
      return x < 600;
    });
    s.key_up("d");
    EXPECT_EQ(s.hold_until_exit("Escape").str(), "exit status 0");
    return fit.slope_over(1.5, "boxguard hero", 2);
  };
  EXPECT_TRUE(xsession::rate_holds("boxguard ticks/s", 60, xsession::rate_tolerance, -1, measure));
}
