// The bird scene: birds spawned at random that fly across the grid, the
// crosshair on the mouse's cell, one logic step and one frame.
#pragma once

#include <atomic>
#include <vector>

struct BIRD {
  int x;          // column of the sprite's left edge; starts off the grid
  int y;          // row of the sprite's top line, fixed at birth
  int direction;  // 1 flies right, anything else flies left
  bool dead;      // a dead bird is moved but not drawn
};

extern std::vector<BIRD> birds;  // birds still on or heading for the grid, in spawn order
extern bool running;             // cleared by ESC; the main loop runs while it is set
extern std::atomic<int> sC;      // logic ticks raised by the timer and not yet run

void sC_int();
void main_loop();
void do_input();
void do_logic();
void add_bird();
void init_bird(BIRD* bird, int direction);
void advance_birds();
void draw();
void draw_birds();
void draw_bird(BIRD bird);
void draw_crosshair();
void swap_buffers();

// Puts the scene back in its start state (no birds, running, no ticks pending).
void reset_scene();
