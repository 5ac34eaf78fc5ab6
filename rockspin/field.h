// The rotating-asteroid field: the object record, the program's globals, the
// sprites made from text, the drawing of a frame and one step of play.
#pragma once

#include <allegro.h>

#include <atomic>
#include <list>

// One object of the field: the ship, an asteroid or a shot.
struct obj {
  BITMAP* sprite;  // drawn for the object, not owned; `bullet` marks a shot
  float x;         // centre, pixels from the left edge
  float y;         // centre, pixels from the top edge, growing downwards
  float angle;     // where the sprite's top points, radians counter-clockwise from right
  float spin;      // radians added to the angle every tick
  float speed;     // pixels moved every tick along the heading
  float heading;   // direction of motion, radians counter-clockwise from right
};

extern std::list<obj> objects;    // every object in drawing order; the ship is always first
extern BITMAP* bullet;            // shot sprite, 8x8
extern BITMAP* player;            // ship sprite, 56x24
extern BITMAP* asteroid1;         // asteroid sprites, 64x56 each
extern BITMAP* asteroid2;
extern BITMAP* asteroid3;
extern int score;                 // one point for every object a shot has hit
extern int cooldown;              // ticks left before SPACE may fire again
extern int cooldown_default;      // ticks from one shot to the next
extern std::atomic<int> ticks;    // timer ticks pending; raised on Allegro's timer thread

// Timer callback: one more tick pending.
void tick();
// A random float in [0, 1], both ends included.
float frand();
// Renders the five sprites and puts the ship and three asteroids into
// `objects`. Returns false, having made nothing more, when a sprite bitmap
// cannot be created.
bool init_graphics();
// Destroys the sprites, in the order the program shuts down in.
void destroy_sprites();
// Draws every object rotated about its centre, with a copy across the side
// edge it is near, and the score on top. Does not clear `bmp`.
void draw(BITMAP* bmp);

// The drawn rotation of an angle, in 1/256 of a turn, clockwise on screen from upright.
int rotation_of(float angle);
// The x positions at which an object is drawn: its own and the copies at the
// other side while it is near a side edge. Returns how many.
int draw_positions(const obj& o, int xs[3]);

// One step of play.
void logic();
// Scores the hit on the object `hit`; its removal is the caller's.
void explode(std::list<obj>::iterator hit);

// One pass of the main loop: at most one step for the pending ticks, then a
// frame drawn into `buffer` and shown.
void run_pass(BITMAP* buffer);
// Runs passes until ESC is down.
void main_loop(BITMAP* buffer);

// Puts the field's state back as it is before start-up: no objects, score
// and cooldown 0, no ticks pending. The sprites are left alone.
void reset_field();
