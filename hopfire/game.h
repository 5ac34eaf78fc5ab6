// The jumping shooter: the runner, its shots and the enemies, and the frame
// that moves and draws them.
#pragma once

#include <allegro.h>

#include <atomic>
#include <cstdint>
#include <vector>

// A glyph on screen and its velocity, in whole pixels and pixels per frame.
struct character {
  int32_t x;      // left edge of the glyph
  int32_t y;      // top edge of the glyph; y grows downwards
  int32_t x_vel;  // pixels per frame along x
  int32_t y_vel;  // pixels per frame along y; positive is downwards
};

extern BITMAP* buffer;               // the 640x480 back buffer each frame is drawn into
extern int64_t start_time;           // the value of `timer` when the current frame began
extern std::atomic<int64_t> timer;   // milliseconds since start-up, raised by update_timer
extern bool end_game;                // ESC was down at a frame's start: this frame is the last
extern bool game_over;               // an enemy touched the player; never cleared
extern int32_t loop_num;             // frames completed so far
extern character player;             // the runner "&"
extern std::vector<character> star;  // shots in flight, in the order fired
extern std::vector<character> enemy; // enemies, in the order they appeared

// Timer callback, every millisecond on Allegro's timer thread.
void update_timer();

// Whether a lies strictly within `range` of b on both axes.
bool hit(character a, character b, int range);

// One whole frame: logic, drawing, the Game Over wait, clearing and pacing.
void run_frame();

// The frame's parts, in the order run_frame calls them.
void logic();           // reads the keys, moves the player, the shots and the enemies
void draw();            // draws everything into `buffer` and copies it to the screen
void game_over_wait();  // "Game Over" on the screen, then waits for ESC
void pace();            // waits until the frame has lasted 20 ms

// Puts the game back in its state before the first frame (no buffer change).
void reset_game();
