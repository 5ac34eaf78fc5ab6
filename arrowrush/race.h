// The arrow-key race: a row of six arrows built of "#" glyphs, answered in
// order with the cursor keys and SPACE against a clock that shrinks with
// every level. One logic tick, one frame and the game-over screen.
#pragma once

#include <allegro.h>

#include <atomic>

// One glyph of an arrow.
class Character {
 public:
  double x;   // left edge of the glyph, window pixels
  double y;   // top edge of the glyph, window pixels; grows downwards
  double vx;  // pixels per tick along x
  double vy;  // pixels per tick along y; negative is upwards
  char c;     // the glyph: '#' or a space

  Character(double x, double y, char c);
  Character() {}  // unset: the slots are filled before they are used
  void update();
  void draw(int colour);
};

// One arrow of the row.
class Arrow {
 public:
  int type;             // 0 up, 1 right, 2 down, 3 left, 4 SPACE
  Character chars[25];  // 5x5 glyphs row by row: chars[5 * row + column]
  bool exploding;       // set once answered; the arrow then fades
  double alpha;         // brightness, 1.0 when built; drawn only while above 0

  Arrow(int type, int pos, int count);
  Arrow() {}  // unset: a level overwrites every slot before the first frame
  void update();
  void asplode();
  void draw();
};

extern const char* arrows[25];  // glyph rows, five per type, top row first
extern int keys[5];             // the scancode that answers each type

extern std::atomic<int> ticks;  // logic ticks raised by the timer and not yet worked off
extern BITMAP* buf;             // the 640x480 back buffer the frame is drawn into
extern BITMAP* buf2;            // the bitmap the clock line is drawn on before it is enlarged
extern double timeLeft;         // seconds left in the current level
extern Arrow a[6];              // the row, a[0] the leftmost
extern int where;               // index of the next arrow to answer; 6 once all are answered

void tick();
void newLevel(int level);

// One logic tick: the arrows' motion, at most one key from the key buffer,
// the clock, and the next level once the last arrow has faded out.
void logic(int& level);
// Works off every pending tick.
void batch(int& level);
// Draws one frame into buf and copies it to the screen.
void draw(int level);
// One pass of the main loop: false once the time is up or ESC is down,
// otherwise the pending ticks are worked off and a frame is drawn.
bool pass(int& level);
// The game-over screen, straight onto the screen; waits for two key presses.
void game_over(int level);

// The clock's colour with t seconds left.
int clock_colour(double t);

// Puts the race back in its start state: no ticks pending, the row unanswered.
void reset_race();
