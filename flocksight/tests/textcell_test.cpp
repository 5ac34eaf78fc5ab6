/*
 * Checks where text output puts its glyphs, which colours it uses and where it leaves the cursor.
 * Most tests set colours and cursor, call output(), draw the cells that should appear into
 * reference and require no differing pixel. Where nothing should appear, reference is left
 * untouched, which relies on both bitmaps starting out equal. The cursor is checked separately
 * because it advances even when the glyphs are clipped.
 */
#include "fixture.h"

using TextCellTest = SceneTest;

struct CursorCase {
  int x, y;
  std::string text;
  int want_x, want_y;
};

TEST_F(TextCellTest, CursorAdvancesAndWrapsByTheLengthOfTheText) {
  // With sum = x + length, the row grows by sum / 80 and the column becomes sum % 80, both
  // truncated toward zero. From (-100, 4), six characters give -94: column -14, one row up.
  const CursorCase cases[] = {
      {0, 0, "hello", 5, 0},
      {74, 2, "abcdef", 0, 3},                    // sum 80: next row, column 0
      {78, 0, "abcdef", 4, 1},                    // sum 84
      {0, 0, std::string(80, ' '), 0, 1},         // a full row
      {10, 3, std::string(230, 'x'), 0, 6},       // sum 240: three rows down
      {79, 59, "a", 0, 60},                       // off the bottom, no bound
      {-10, 4, "abcdef", -4, 4},                  // sums -79..-1 keep the row
      {-85, 4, "abcdef", -79, 4},
      {-86, 4, "abcdef", 0, 3},                   // sum -80: one row up
      {-100, 4, "abcdef", -14, 3},                // sum -94
      {5, 7, "", 5, 7},                           // empty text
  };
  for (const CursorCase& c : cases) {
    gotoXY(c.x, c.y);
    output(c.text);
    EXPECT_EQ(text_x, c.want_x) << "text of " << c.text.size() << " at (" << c.x << ", " << c.y << ")";
    EXPECT_EQ(text_y, c.want_y) << "text of " << c.text.size() << " at (" << c.x << ", " << c.y << ")";
  }
}

TEST_F(TextCellTest, TextOffTheBitmapIsClippedWholeButStillAdvances) {
  setFG(255, 255, 255);
  setBG(0, 0, 80);
  const int rows[] = {60, 61, -1, -5};
  for (int row : rows) {
    gotoXY(3, row);
    output("abcdef");
    EXPECT_EQ(text_x, 9);
    EXPECT_EQ(text_y, row);
  }
  gotoXY(-10, 5);
  output("abcdef");  // columns -10..-5: nothing on the bitmap
  EXPECT_EQ(text_x, -4);
  EXPECT_EQ(headless::differing_pixels(buffer, reference), 0);
}

TEST_F(TextCellTest, AnEmptyTextDrawsNothingEvenOnAnOpaqueBackground) {
  setFG(255, 255, 255);
  setBG(0, 0, 80);
  const int columns[] = {0, 40, 79};
  for (int col : columns) {
    gotoXY(col, 7);
    output("");
    EXPECT_EQ(text_x, col);
    EXPECT_EQ(text_y, 7);
  }
  EXPECT_EQ(headless::differing_pixels(buffer, reference), 0);
}

TEST_F(TextCellTest, TextPastColumn79IsClippedNotWrapped) {
  setFG(255, 255, 255);
  setBG(0, 0, 80);
  gotoXY(78, 0);
  // Only 'a' and 'b' fit; the rest would start at x = 640. The cursor still counts all six, and 78
  // + 6 = 84 puts it at column 4 of row 1.
  output("abcdef");
  expect_cell(78, 0, 'a', rgb(255, 255, 255), rgb(0, 0, 80));
  expect_cell(79, 0, 'b', rgb(255, 255, 255), rgb(0, 0, 80));
  EXPECT_EQ(headless::differing_pixels(buffer, reference), 0) << "row 1 must stay untouched";
  EXPECT_EQ(text_x, 4);
  EXPECT_EQ(text_y, 1);
}

TEST_F(TextCellTest, OpaqueBlanksPaintTheirCellsAndTransparentBlanksChangeNothing) {
  setFG(255, 255, 255);
  setBG(-1);
  gotoXY(2, 2);
  output("   ");
  EXPECT_EQ(headless::differing_pixels(buffer, reference), 0);

  // The same buffer serves for the second half, since the transparent blanks left it unchanged.
  setBG(10, 20, 30);
  gotoXY(2, 2);
  output("   ");
  for (int c = 2; c < 5; c++) expect_cell(c, 2, ' ', rgb(255, 255, 255), rgb(10, 20, 30));
  EXPECT_EQ(headless::differing_pixels(buffer, reference), 0);
  EXPECT_EQ(headless::pixel(buffer, 16, 16), (headless::Rgb{10, 20, 30}));
}

TEST_F(TextCellTest, TextIsDrawnLiterallyInTheCurrentColours) {
  setFG(200, 100, 50);
  setBG(1, 2, 3);
  gotoXY(10, 10);
  // Read as a format, this would look for arguments that were never passed and shorten "%%" to one
  // sign.
  output("%s%d%%");
  const char* literal = "%s%d%%";
  for (int i = 0; literal[i]; i++) expect_cell(10 + i, 10, literal[i], rgb(200, 100, 50), rgb(1, 2, 3));
  EXPECT_EQ(headless::differing_pixels(buffer, reference), 0);
}

TEST_F(TextCellTest, ColourSettersStoreMakecol32OrTheRawValue) {
  // At 16 bits makecol and makecol32 differ, so the setters must name the
  // 32-bit form, whatever depth is current.
  headless::start(16);
  ASSERT_NE(makecol(200, 100, 50), makecol32(200, 100, 50));
  setFG(200, 100, 50);
  setBG(10, 20, 30);
  // The setters ran at 16 bits; the depth goes back to 32 before their stored values are compared.
  headless::start(32);
  EXPECT_EQ(fg, makecol32(200, 100, 50));
  EXPECT_EQ(bg, makecol32(10, 20, 30));
  setFG(1, 2, 3);
  EXPECT_EQ(fg, makecol32(1, 2, 3));
  setBG(4, 5, 6);
  EXPECT_EQ(bg, makecol32(4, 5, 6));
  setBG(-1);
  EXPECT_EQ(bg, -1);
  setFG(12345);
  EXPECT_EQ(fg, 12345);
}

TEST_F(TextCellTest, CenteredTextIsDrawnAroundColumn320AndAdvancesFromTheCursor) {
  setFG(255, 255, 255);
  setBG(0, 0, 0);
  // Only the cursor's row affects the drawing: left is 320 - 4 * 4 = 304 whatever the column. The
  // advance still starts from column 70 and ends at 74.
  gotoXY(70, 3);
  output_center("abcd");  // 32 pixels wide: from x 304
  for (int i = 0; i < 4; i++) {
    char s[2] = {"abcd"[i], 0};
    textout_ex(reference, font, s, 304 + 8 * i, 24, rgb(255, 255, 255), rgb(0, 0, 0));
  }
  EXPECT_EQ(headless::differing_pixels(buffer, reference), 0);
  EXPECT_EQ(text_x, 74);
  EXPECT_EQ(text_y, 3);
}
