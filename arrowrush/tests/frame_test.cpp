/*
 * Checks the clock's colours by value and whole frames by pixel. FrameTest's helpers draw the
 * expected text, clock and arrows into the reference bitmap, which SetUp() cleared, and a frame
 * test then wants no pixel to differ between it and the screen. The tests set the row themselves
 * before drawing, since newLevel(1) in SetUp() left a random one.
 */
#include <string>

#include "fixture.h"

namespace {

headless::Rgb components(int colour) { return {getr(colour), getg(colour), getb(colour)}; }

}  // namespace

TEST_F(RaceTest, TheClockIsWhiteThenFadesToRedInEachOfTheLastTwoSeconds) {
  struct Case {
    double t;
    headless::Rgb rgb;
  };
  // 2.0 is not above 2.0, so it takes the fading branch and gets 1.0 * 255 = 255, still white;
  // 1.01 gives 2.55, cut to 2. At 1.0 the second fade begins at 255 again.
  const Case cases[] = {
      {30.0, {255, 255, 255}}, {2.01, {255, 255, 255}}, {2.0, {255, 255, 255}},
      {1.5, {255, 127, 127}},  {1.01, {255, 2, 2}},      {1.0, {255, 255, 255}},
      {0.5, {255, 127, 127}},  {0.0, {255, 0, 0}},       {-0.01, {255, 0, 0}},
      {-0.5, {255, 0, 0}},
  };
  for (const Case& c : cases) {
    headless::Rgb got = components(clock_colour(c.t));
    EXPECT_TRUE(got == c.rgb) << "t = " << c.t << ": got " << got.r << "," << got.g << "," << got.b;
  }
}

class FrameTest : public RaceTest {
 protected:
  // The clock line as it should show: the text at double size, each pixel
  // of the 8x8 font a 2x2 block, centred on x 320 with its top at y 296.
  void expect_clock(const std::string& text, int colour) {
    BITMAP* line = create_bitmap(text.size() * 8, 8);
    clear_bitmap(line);
    textout_ex(line, font, text.c_str(), 0, 0, colour, -1);
    // A doubled glyph is 16 wide, so half the text is 8 per character: 16 characters start at 320
    // - 128 = 192.
    int left = 320 - (int)text.size() * 8;
    // draw() puts the text 2 below the top of the strip it enlarges, which doubles to 4 below 292,
    // hence 296.
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < line->w; x++)
        rectfill(reference, left + 2 * x, 296 + 2 * y, left + 2 * x + 1, 296 + 2 * y + 1, getpixel(line, x, y));
    destroy_bitmap(line);
  }
  void expect_instructions() {
    int ink = rgb(200, 200, 255);
    textout_centre_ex(reference, font, "Press the keys in the order of their appearance.", 320, 110, ink, -1);
    textout_centre_ex(reference, font, "The keys are the cursor keys + SPACE.", 320, 120, ink, -1);
    textout_centre_ex(reference, font, "Each consecutive level has less time alloted.", 320, 130, ink, -1);
    textout_centre_ex(reference, font, "Don't make a mistake or it's game over.", 320, 140, ink, -1);
  }
  void expect_arrow(int pos, const char* const rows[5], int y, int colour) {
    for (int r = 0; r < 5; r++)
      for (int k = 0; k < 5; k++)
        if (rows[r][k] == '#') textout_ex(reference, font, "#", 145 + 60 * pos + 8 * k, y + 8 * r, colour, -1);
  }
};

const char* const up_rows[5] = {"  #  ", " ### ", "#####", "  #  ", "  #  "};
const char* const space_rows[5] = {"     ", "#####", "#   #", "#####", "     "};

TEST_F(FrameTest, TheFirstFrameShowsSixWhiteArrowsTheInstructionsTheClockAndLevel1) {
  set_row({0, 4, 0, 4, 0, 4});
  // Blue would stay wherever draw() did not cover the screen, so the comparison tests the black
  // areas too.
  clear_to_color(screen, rgb(0, 0, 255));
  draw(1);
  for (int i = 0; i < 6; i++) expect_arrow(i, i % 2 ? space_rows : up_rows, 220, rgb(255, 255, 255));
  expect_instructions();
  expect_clock("Time left: 30.00", rgb(255, 255, 255));
  textout_right_ex(reference, font, "LEVEL: 1", 632, 8, rgb(255, 255, 0), -1);
  EXPECT_EQ(headless::differing_pixels(screen, reference), 0);
}

TEST_F(FrameTest, AWrongKeysLastFrameShowsTheClockAtMinusPointZeroOneInRedAndAFadingArrow) {
  set_row({0, 4, 4, 4, 4, 4});
  fake_keys::type({KEY_UP, KEY_A});
  int level = 3;
  timeLeft = 1.2;
  ticks = 2;
  ASSERT_TRUE(pass(level));  // the up arrow answered, then a wrong key
  // The first tick answers the arrow, the second fades it once and lifts it one pixel: 0.98 * 255
  // = 249.9 gives 249.
  expect_arrow(0, up_rows, (int)(220 - 1.0), rgb(249, 249, 249));
  for (int i = 1; i < 6; i++) expect_arrow(i, space_rows, 220, rgb(255, 255, 255));
  expect_instructions();
  expect_clock("Time left: -0.01", rgb(255, 0, 0));
  textout_right_ex(reference, font, "LEVEL: 3", 632, 8, rgb(255, 255, 0), -1);
  EXPECT_EQ(headless::differing_pixels(screen, reference), 0);
}

TEST_F(FrameTest, EachFrameStartsFromClearedBitmapsSoNothingOfTheLastOneStays) {
  // This frame differs from the second in arrows, clock and level number, so pixels left over from
  // it would show in the comparison.
  set_row({4, 4, 4, 4, 4, 4});
  timeLeft = 8.88;
  draw(9);
  set_row({0, 0, 0, 0, 0, 0});
  timeLeft = 30.0;
  draw(1);
  for (int i = 0; i < 6; i++) expect_arrow(i, up_rows, 220, rgb(255, 255, 255));
  expect_instructions();
  expect_clock("Time left: 30.00", rgb(255, 255, 255));
  textout_right_ex(reference, font, "LEVEL: 1", 632, 8, rgb(255, 255, 0), -1);
  EXPECT_EQ(headless::differing_pixels(screen, reference), 0);
}
