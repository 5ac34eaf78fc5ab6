// arrowrush as a person plays it: a real window on a private X display.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "glyphs.h"
#include "timing.h"
#include "xsession.h"

using xsession::Image;
using xsession::Rgb;
using xsession::Session;

namespace {

const Rgb white{255, 255, 255}, black{0, 0, 0}, yellow{255, 255, 0}, lilac{200, 200, 255};
const Rgb red{255, 64, 64}, orange{255, 128, 64};

const char* const shapes[5][5] = {
    {"  #  ", " ### ", "#####", "  #  ", "  #  "},  // up
    {"  #  ", "  ## ", "#####", "  ## ", "  #  "},  // right
    {"  #  ", "  #  ", "#####", " ### ", "  #  "},  // down
    {"  #  ", " ##  ", "#####", " ##  ", "  #  "},  // left
    {"     ", "#####", "#   #", "#####", "     "},  // SPACE
};
const char* const answer[5] = {"Up", "Right", "Down", "Left", "space"};

// Text centred on x 320 as Allegro's 8x8 font draws it.
bool centred_text_at(const Image& img, int y, const std::string& text, Rgb fg) {
  return xsession::text_at(img, 320 - 4 * (int)text.size(), y, text, fg, black);
}

// Text at double size with its top-left corner at (x, y): each font pixel a 2x2 block.
bool big_text_at(const Image& img, int x, int y, const std::string& text, Rgb fg) {
  for (size_t i = 0; i < text.size(); i++)
    for (int py = 0; py < 8; py++)
      for (int px = 0; px < 8; px++) {
        Rgb want = xsession::glyph_bit(text[i], px, py) ? fg : black;
        for (int dy = 0; dy < 2; dy++)
          for (int dx = 0; dx < 2; dx++)
            if (img.at(x + 16 * int(i) + 2 * px + dx, y + 2 * py + dy) != want) return false;
      }
  return true;
}

// The type of the white, unanswered arrow at `pos` of the row, or -1.
int arrow_type(const Image& img, int pos) {
  int left = 145 + 60 * pos;
  for (int t = 0; t < 5; t++) {
    bool all = true;
    for (int r = 0; r < 5 && all; r++) all = xsession::text_at(img, left, 220 + 8 * r, shapes[t][r], white, black);
    if (all) return t;
  }
  return -1;
}

// The six types of a row of white arrows, or nothing when the row is not whole.
bool read_row(const Image& img, std::array<int, 6>* types) {
  for (int i = 0; i < 6; i++)
    if (((*types)[i] = arrow_type(img, i)) < 0) return false;
  return true;
}

bool level_shown(const Image& img, int level) {
  std::string text = "LEVEL: " + std::to_string(level);
  return xsession::text_at(img, 632 - 8 * (int)text.size(), 8, text, yellow, black);
}

bool game_over_shown(const Image& img, int level) {
  return centred_text_at(img, 240, "*** GAME OVER ***", red) &&
         centred_text_at(img, 250, "Level achieved: " + std::to_string(level), orange) &&
         centred_text_at(img, 260, "Press a key two times to quit.", orange);
}

// Two key presses on the game-over screen end the program with status 0.
void quit_with_two_presses(Session& s) {
  s.tap("a");
  xsession::pause(0.3);
  EXPECT_TRUE(s.running()) << "one press is not enough";
  s.tap("b");
  EXPECT_EQ(s.wait_exit().str(), "exit status 0");
}

// The seconds on the clock line "Time left: dd.dd" while it is white (above
// two seconds left) and has two digits before the point.
std::optional<double> clock_value(const Image& img) {
  const int x0 = 320 - 8 * 16, y = 296;
  std::string digits;
  for (int i = 11; i < 16; i++) {
    char found = 0;
    for (char c : std::string("0123456789.")) {
      if (big_text_at(img, x0 + 16 * i, y, std::string(1, c), white)) {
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

TEST(ArrowrushWindow, ShowsInstructionsLevel1TheBigClockAndSixArrows) {
  Session s;
  s.start(PROGRAM);
  s.wait_for_window();
  std::array<int, 6> types;
  Image img = s.wait_for([&](const Image& i) { return read_row(i, &types) && level_shown(i, 1); }, 15,
                         "six white arrows and LEVEL: 1");
  EXPECT_TRUE(centred_text_at(img, 110, "Press the keys in the order of their appearance.", lilac));
  EXPECT_TRUE(centred_text_at(img, 120, "The keys are the cursor keys + SPACE.", lilac));
  EXPECT_TRUE(centred_text_at(img, 130, "Each consecutive level has less time alloted.", lilac));
  EXPECT_TRUE(centred_text_at(img, 140, "Don't make a mistake or it's game over.", lilac));
  // "Time left: 2x.xx" at double size, centred on x 320: 16 glyphs of 16 pixels.
  EXPECT_TRUE(big_text_at(img, 192, 296, "Time left: ", white));
  s.hold_until("Escape", [](const Image& i) { return game_over_shown(i, 1); }, 10,
               "the game-over screen after ESC");
  quit_with_two_presses(s);
}

TEST(ArrowrushWindow, AnsweringTheRowLeadsToLevel2AndAWrongKeyToGameOver) {
  Session s;
  s.start(PROGRAM);
  s.wait_for_window();
  std::array<int, 6> first;
  s.wait_for([&](const Image& i) { return read_row(i, &first); }, 15, "the first row");
  for (int i = 0; i < 6; i++) {
    s.tap(answer[first[i]]);
    s.wait_for([&](const Image& img) { return arrow_type(img, i) < 0 || level_shown(img, 2); }, 10,
               "arrow " + std::to_string(i) + " fading after its key");
  }
  std::array<int, 6> second;
  s.wait_for([&](const Image& i) { return level_shown(i, 2) && read_row(i, &second); }, 10,
             "LEVEL: 2 with six new arrows");
  s.tap("Return");
  s.wait_for([](const Image& i) { return game_over_shown(i, 2); }, 10, "the game-over screen of level 2");
  quit_with_two_presses(s);
}

TEST(ArrowrushStart, WithoutADisplayItExitsWithStatus1AndSaysWhy) {
  std::string out, err;
  xsession::ExitStatus st = xsession::run_without_display(PROGRAM, {}, 20, &out, &err);
  EXPECT_EQ(st.str(), "exit status 1");
  EXPECT_NE(err.find("arrowrush: cannot start Allegro"), std::string::npos) << err;
}

// The tick rate against the wall clock: the clock runs down 0.01 a tick, 100
// ticks a second, so it keeps pace with the wall clock.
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
    s.hold_until("Escape", [](const Image& i) { return game_over_shown(i, 1); }, 10,
                 "the game-over screen after ESC");
    quit_with_two_presses(s);
    // Clock seconds, 0.01 a tick.
    return fit.slope_over(5, "arrowrush clock", 0.01);
  };
  EXPECT_TRUE(xsession::rate_holds("arrowrush ticks/s", 100, xsession::rate_tolerance, -1, measure));
}
