/*
 * Checks draw_background() against a second description of the 80 by 60 cell picture.
 * sky_characters() gives the glyph of each sky cell that is not blank, expect_cell() draws the
 * expected cells into the reference bitmap, and the first test compares that with the buffer pixel
 * by pixel. The other tests sample single pixels at the colour bands and check the colours and
 * cursor that drawing leaves behind.
 */
#include "fixture.h"
#include "landscape.h"

#include <map>
#include <utility>

using LandscapeTest = SceneTest;

namespace {

// The sky's characters by (row, column), written out from the picture's
// tables: clouds, mountains and the horizon. Every other cell is blank.
std::map<std::pair<int, int>, char> sky_characters() {
  std::map<std::pair<int, int>, char> cells;
  auto put = [&](int row, std::initializer_list<int> cols, char c) {
    for (int col : cols) cells[{row, col}] = c;
  };
  put(2, {48, 50}, '=');
  put(3, {46}, '(');
  put(3, {51}, ')');
  put(4, {46}, '(');
  put(4, {52}, ')');
  put(5, {7, 8, 10, 12, 13, 15, 17}, '=');
  put(5, {45}, '(');
  put(5, {53}, ')');
  put(6, {5}, '(');
  put(6, {19}, ')');
  put(6, {46, 48, 50, 51}, '=');
  put(7, {4}, '(');
  put(7, {20}, ')');
  put(8, {6, 8, 10, 12, 14, 15, 17, 19}, '=');
  // Entry i belongs to row 10 + i, and -1 marks an unused second slot. For i = 4, row 14 gets '/'
  // at columns 7 and 13 and '\\' at columns 8 and 22.
  const int slash[12][2] = {{17, -1}, {16, -1}, {15, -1}, {14, -1}, {7, 13}, {6, 12},
                            {5, 11},  {4, -1},  {3, -1},  {2, -1},  {1, -1}, {0, -1}};
  const int backslash[12][2] = {{18, -1}, {19, -1}, {20, -1}, {21, -1}, {8, 22},  {9, 23},
                                {10, 24}, {11, 25}, {12, 26}, {13, 27}, {14, 28}, {15, 29}};
  for (int i = 0; i < 12; i++) {
    for (int k = 0; k < 2; k++) {
      if (slash[i][k] >= 0) cells[{10 + i, slash[i][k]}] = '/';
      if (backslash[i][k] >= 0) cells[{10 + i, backslash[i][k]}] = '\\';
    }
  }
  for (int col = 0; col < 80; col++) cells[{22, col}] = '-';
  return cells;
}

}  // namespace

TEST_F(LandscapeTest, EveryCellMatchesThePictureAndItsBands) {
  auto sky = sky_characters();
  for (int row = 0; row < 60; row++) {
    int band = row <= 22 ? rgb(0, 0, 80) : row <= 50 ? rgb(0, 150, 0) : rgb(0, 200, 0);
    for (int col = 0; col < 80; col++) {
      auto it = sky.find({row, col});
      expect_cell(col, row, it == sky.end() ? ' ' : it->second, rgb(255, 255, 255), band);
    }
  }
  draw_background();
  for (int row = 0; row < 60; row++) {
    for (int col = 0; col < 80; col++) {
      bool same = true;
      // Testing same in both loop conditions stops at the first differing pixel, so a wrong cell
      // is reported once, by its cell coordinates.
      for (int py = 0; py < 8 && same; py++)
        for (int px = 0; px < 8 && same; px++)
          same = getpixel(buffer, 8 * col + px, 8 * row + py) ==
                 getpixel(reference, 8 * col + px, 8 * row + py);
      EXPECT_TRUE(same) << "cell (" << col << ", " << row << ")";
    }
  }
}

TEST_F(LandscapeTest, PaintsEveryPixelWhateverTheBufferHeld) {
  // Two different starting contents must give the same picture.
  clear_to_color(buffer, rgb(255, 0, 255));
  draw_background();
  // Here reference keeps the first result, so it must be copied before the buffer is refilled.
  blit(buffer, reference, 0, 0, 0, 0, 640, 480);
  clear_to_color(buffer, rgb(1, 2, 3));
  draw_background();
  EXPECT_EQ(headless::differing_pixels(buffer, reference), 0);
}

TEST_F(LandscapeTest, BandBoundariesAtRows22_23_50_51) {
  draw_background();
  EXPECT_EQ(headless::pixel(buffer, 4, 22 * 8 + 7), (headless::Rgb{0, 0, 80}));   // below a dash
  EXPECT_EQ(headless::pixel(buffer, 4, 23 * 8), (headless::Rgb{0, 150, 0}));
  EXPECT_EQ(headless::pixel(buffer, 4, 50 * 8 + 7), (headless::Rgb{0, 150, 0}));
  EXPECT_EQ(headless::pixel(buffer, 4, 51 * 8), (headless::Rgb{0, 200, 0}));
  EXPECT_EQ(headless::pixel(buffer, 639, 479), (headless::Rgb{0, 200, 0}));
}

TEST_F(LandscapeTest, LeavesWhiteOnLightGreenAndTheCursorBelowTheGrid) {
  // Colours and cursor start away from the expected values, so the checks below cannot pass on
  // leftover state.
  setFG(1, 1, 1);
  gotoXY(33, 33);
  draw_background();
  EXPECT_EQ(fg, rgb(255, 255, 255));
  EXPECT_EQ(bg, rgb(0, 200, 0));
  EXPECT_EQ(text_x, 0);
  EXPECT_EQ(text_y, 60);
}
