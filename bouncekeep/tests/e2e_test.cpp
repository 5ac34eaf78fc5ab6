// bouncekeep as a person sees it: a real window on a private X display.
#include <gtest/gtest.h>

#include "glyphs.h"
#include "xsession.h"

using xsession::Image;
using xsession::Rgb;
using xsession::Session;

namespace {

const Rgb white{255, 255, 255}, black{0, 0, 0}, blue{0, 0, 255};
const int tol = 8;  // 16-bit colours are rounded on the way to the display

}  // namespace

// No key is pressed, so the paddle must still be at its starting x of 320. Frames are unpaced and
// the first life goes at frame 714, possibly before a capture, hence "Lives: 2" also passes.
TEST(BouncekeepWindow, ShowsPlayAndEscEndsItWithStatus0) {
  Session s;
  s.start(PROGRAM);
  s.wait_for_window();
  s.wait_for(
      [](const Image& i) {
        // Two or three lives left: the game is still well inside its play.
        return xsession::text_at(i, 5, 5, "Score: ", white, std::nullopt, tol) &&
               (xsession::text_at(i, 5, 20, "Lives: 3", white, std::nullopt, tol) ||
                xsession::text_at(i, 5, 20, "Lives: 2", white, std::nullopt, tol)) &&
               xsession::text_at(i, 320, 470, "----------", blue, std::nullopt, tol) &&
               xsession::count_colour(i, Rgb{255, 0, 0}, tol) > 0;
      },
      10, "play: the score, two or three lives, the red ball and the paddle at (320, 470)");
  // Update reads key[KEY_ESC] once per frame, so a held key cannot fall between two reads.
  EXPECT_EQ(s.hold_until_exit("Escape").str(), "exit status 0");
}

TEST(BouncekeepWindow, LeftAloneItEndsOnYouLoseAloneOnBlackUntilEsc) {
  Session s;
  s.start(PROGRAM);
  s.wait_for_window();
  int you_lose_pixels = 0;
  // Counts the lit pixels of the text, so that requiring all the others to be black rules out
  // leftovers of play.
  for (char c : std::string("You Lose"))
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) you_lose_pixels += xsession::glyph_bit(c, x, y);
  s.wait_for(
      [&](const Image& i) {
        // Eight 8-pixel characters are 64 wide, so centring on 320 puts the left edge at 320 - 32
        // = 288.
        return xsession::text_at(i, 288, 240, "You Lose", white, black, tol) &&
               xsession::count_colour(i, black, tol) == 640 * 480 - you_lose_pixels;
      },
      60, "\"You Lose\" centred at (320, 240) on black");
  // Gives a losing screen that does not wait time to exit before the check.
  xsession::pause(0.3);
  EXPECT_TRUE(s.running()) << "the losing screen should wait for ESC";
  EXPECT_EQ(s.hold_until_exit("Escape").str(), "exit status 0");
}

TEST(BouncekeepStart, WithoutADisplayItExitsWithStatus1AndSaysWhy) {
  std::string out, err;
  xsession::ExitStatus st = xsession::run_without_display(PROGRAM, {}, 20, &out, &err);
  EXPECT_EQ(st.str(), "exit status 1");
  // Matches only the fixed part, since fail() appends allegro_error when it is not empty.
  EXPECT_NE(err.find("bouncekeep: cannot start Allegro"), std::string::npos) << err;
}
