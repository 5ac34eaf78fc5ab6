// The character-art picture viewer: start-up, loading a picture into the
// grid of cells, the ENTER test, one frame, and one picture from loading to
// ENTER or ESC. Both builds share this code; `variant_build` selects the
// variant's three differences.
#pragma once

#include <allegro.h>

#include <atomic>
#include <cstdint>

struct txt_cell {
  signed char ch;     // the glyph; a space in an empty cell
  std::int32_t color;  // the picture's pixel value at 32 bits; 0 in an empty cell
};

const int GRID_W = 100;  // columns of `txt`
const int GRID_H = 100;  // rows of `txt`
const int MAX_W = 80;    // widest picture shown, one cell per pixel
const int MAX_H = 60;    // tallest picture shown

extern txt_cell txt[GRID_W][GRID_H];  // the grid, indexed txt[x][y]

// Shared with Allegro's timer thread, hence atomic.
extern std::atomic<int> system_time;  // update ticks not yet worked off
extern std::atomic<int> draw_ticks;   // frames drawn since frametimer last ran
extern std::atomic<int> framerate;    // frames drawn in the last whole second

extern int iFrameRate;    // frame-rate display switch; off for every picture
extern int iTimer_Speed;  // updates per second
extern int quit;          // set once the current picture's display has ended
extern int over;          // set by ENTER; ends the current picture

extern BITMAP* buffer;           // the 640x480 back buffer
extern BITMAP* bText;            // a second 640x480 bitmap, kept but never drawn on
extern PALETTE pal;              // all zero; only feeds the translucency table
extern COLOR_MAP trans_table;    // Allegro's current color_map

extern bool variant_build;     // glyphview rather than glyphview_r
extern int pictures_skipped;   // pictures reported in a box and not shown

void timer1();
void frametimer();
void init();
int game_init(char* path);
void game_update();
void game_draw();
void game_shutdown();
void play_game(char* path);

int red(int c);
int green(int c);
int blue(int c);

// The glyph of the brightness ramp for s = r + g + b, 0..765.
char ramp_glyph(int s);

// The name the program reports itself under.
const char* program_name();

// Puts the viewer's state back to its start: empty grid, counters and flags
// at 0, the full build selected.
void reset_viewer();
