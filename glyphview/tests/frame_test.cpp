// One frame: every cell's glyph in its colour at eight times its place, the
// prompt in each build's place, and the masked copy to the screen.
#include <string>

#include "fixture.h"

using pictures::Rgb8;

namespace {

const char* const prompt = "Press ENTER to go to the next image";

Rgb8 pattern(int x, int y) { return {(x * 41) % 256, (y * 29) % 256, (x + y) * 3 % 256}; }

}  // namespace

TEST_F(ViewerTest, AFrameShowsTheCellsThenThePromptInEachBuildsPlace) {
  for (bool variant : {false, true}) {
    SCOPED_TRACE(variant ? "variant" : "full");
    reset_viewer();
    variant_build = variant;
    ASSERT_EQ(load(folder.write("full.bmp", pictures::bmp(80, 60, pattern))), 0);
    clear_to_color(screen, makecol(1, 2, 3));
    game_draw();

    // Drawn here by hand: black, one glyph a cell, the prompt on top.
    BITMAP* expected = create_bitmap(640, 480);
    clear_to_color(expected, 0);
    for (int x = 0; x < 80; x++)
      for (int y = 0; y < 60; y++) {
        Rgb8 c = pattern(x, y);
        char s[2] = {"#XPC+-,."[(c.r + c.g + c.b) / 100], 0};
        textout_ex(expected, font, s, 8 * x, 8 * y, makecol(c.r, c.g, c.b), -1);
      }
    textout_ex(expected, font, prompt, 200, variant ? 200 : 470, makecol(255, 255, 255), -1);
    EXPECT_EQ(headless::differing_pixels(screen, expected), 0);
    destroy_bitmap(expected);

    // The prompt's cells: rows 58 and 59 in the full build, row 25 in the variant.
    int white = makecol(255, 255, 255);
    int first_row = variant ? 25 : 58, last_row = variant ? 25 : 59;
    for (int row = 0; row < 60; row++)
      for (int col = 0; col < 80; col++) {
        bool has_white = false;
        for (int py = 0; py < 8 && !has_white; py++)
          for (int px = 0; px < 8; px++)
            if (getpixel(screen, 8 * col + px, 8 * row + py) == white) has_white = true;
        bool covered = row >= first_row && row <= last_row && col >= 25 && col <= 59;
        // "Press ENTER ..." has spaces; a covered cell may be blank.
        if (!covered) {
          ASSERT_FALSE(has_white) << "cell " << col << "," << row;
        }
      }
  }
}

TEST_F(ViewerTest, APixelInTheMaskColourBecomesADashThatLeavesTheScreenAsItWas) {
  std::string path = folder.write("mask.bmp", pictures::bmp(2, 1, [](int x, int) {
    return x == 0 ? Rgb8{255, 0, 255} : Rgb8{255, 255, 255};
  }));
  ASSERT_EQ(load(path), 0);
  EXPECT_EQ(txt[0][0].ch, '-');
  EXPECT_EQ(txt[0][0].color, makecol(255, 0, 255));
  int earlier = makecol(0, 200, 0);
  clear_to_color(screen, earlier);
  game_draw();
  int kept = 0, black = 0;
  for (int py = 0; py < 8; py++)
    for (int px = 0; px < 8; px++) {
      int c = getpixel(screen, px, py);
      EXPECT_NE(c, makecol(255, 0, 255)) << px << "," << py;
      if (c == earlier) kept++;
      if (c == 0) black++;
    }
  // The dash's pixels keep the earlier green; the rest of its cell turns black.
  EXPECT_GT(kept, 0);
  EXPECT_EQ(kept + black, 64);
  // The white dot beside it is drawn.
  EXPECT_EQ(headless::pixel(screen, 8 + 3, 6), (headless::Rgb{255, 255, 255}));
}
