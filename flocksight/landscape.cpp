/*
 * Paints the scene's backdrop as 60 rows of 80 character cells: 23 rows of sky art, then two bands
 * of green made of blank rows. It works through textcell's shared colours and cursor, printing
 * from top to bottom. Since every cell is repainted, it also wipes the last frame's birds and
 * crosshair, so it has to run before they are drawn.
 */
#include "landscape.h"

#include "textcell.h"

namespace {

// Rows 0 to 22 of the sky, 80 characters each.
const char* const sky[23] = {
    "                                                                                ",
    "                                                                                ",
    "                                                = =                             ",
    "                                              (    )                            ",
    "                                              (     )                           ",
    "       == = == = =                           (       )                          ",
    "     (             )                          = = ==                            ",
    "    (               )                                                           ",
    "      = = = = == = =                                                            ",
    "                                                                                ",
    "                 /\\                                                             ",
    "                /  \\                                                            ",
    "               /    \\                                                           ",
    "              /      \\                                                          ",
    "       /\\    /        \\                                                         ",
    "      /  \\  /          \\                                                        ",
    "     /    \\/            \\                                                       ",
    "    /      \\             \\                                                      ",
    "   /        \\             \\                                                     ",
    "  /          \\             \\                                                    ",
    " /            \\             \\                                                   ",
    "/              \\             \\                                                  ",
    "--------------------------------------------------------------------------------",
};

const char* const blank_row =
    "                                                                                ";

}  // namespace

void draw_background() {
  // These colours stay set after the return, so whatever draws next must choose its own.
  setFG(255, 255, 255);
  setBG(0, 0, 80);
  // The cursor is wherever the last drawing left it. From here on a row one character short would
  // pull all later sky rows one cell to the left.
  gotoXY(0, 0);
  // Each row is exactly 80 wide, so the cursor wraps to the next row by itself.
  for (const char* row : sky) output(row);

  setBG(0, 150, 0);
  gotoXY(0, 23);
  // Starting at row 23, 28 rows fill 23 to 50.
  for (int i = 0; i < 28; i++) output(blank_row);

  setBG(0, 200, 0);
  // The cursor already stands at row 51, so no gotoXY is needed; nine rows reach row 59, the last
  // of 480 / 8 = 60. Changing the height of one band means changing the other.
  for (int i = 0; i < 9; i++) output(blank_row);
}
