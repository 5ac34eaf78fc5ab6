// The text-cell output layer: the back buffer seen as 80x60 cells of 8x8
// characters, with a write cursor and current glyph and background colours.
#pragma once

#include <allegro.h>
#include <string>

const int MAXW = 80;  // grid width in cells
const int MAXH = 60;  // grid height in cells
const int CELL = 8;   // a cell's width and height in pixels: one glyph of the font

extern int text_x;  // cursor column in cells; may lie outside the grid
extern int text_y;  // cursor row in cells; may lie outside the grid
extern int fg;      // glyph colour value
extern int bg;      // cell background colour value; -1 is transparent

// The back buffer every frame is drawn into, and the target of output(text);
// the program makes it after the graphics mode is set and destroys it at the end.
extern BITMAP* buffer;

void gotoXY(int x, int y);
void setFG(int r, int g, int b);
void setFG(int colour);
void setBG(int r, int g, int b);
void setBG(int colour);
void output(BITMAP* target, std::string text);
void output(std::string text);
void output_center(std::string text);
