#include "textcell.h"

BITMAP* buffer = nullptr;
int text_x = 0;
int text_y = 0;
int fg = 0;
int bg = 0;

void gotoXY(int x, int y) {
  text_x = x;
  text_y = y;
}

void setFG(int r, int g, int b) { fg = makecol32(r, g, b); }
void setFG(int colour) { fg = colour; }
void setBG(int r, int g, int b) { bg = makecol32(r, g, b); }
void setBG(int colour) { bg = colour; }

// Moves the cursor past a text of the given length. Past column 79 it carries
// into the following rows; C++ division truncates toward zero, so negative
// sums above -80 keep the row.
static void advance_cursor(int length) {
  text_x += length;
  text_y += text_x / MAXW;
  text_x %= MAXW;
}

void output(BITMAP* target, std::string text) {
  // Drawn through "%s" so that a text is never read as a format.
  textprintf_ex(target, font, CELL * text_x, CELL * text_y, fg, bg, "%s", text.c_str());
  advance_cursor(static_cast<int>(text.size()));
}

void output(std::string text) { output(buffer, text); }

void output_center(std::string text) {
  // Half the text's width left of the middle of a row.
  int left = MAXW * CELL / 2 - CELL / 2 * static_cast<int>(text.size());
  textprintf_ex(buffer, font, left, CELL * text_y, fg, bg, "%s", text.c_str());
  advance_cursor(static_cast<int>(text.size()));
}
