// boxguard's game state and its frame: the globals that the entities read
// and change, the timer and close-button callbacks, one logic tick, one
// frame, the loop of passes and the game-over screen.
#pragma once

#include <atomic>
#include <list>

#include "entities.h"

struct BITMAP;

extern int del_num;                  // deletes left; the game ends when none are
extern int level;                    // current level; never shown
extern Hero* myHero;                 // the player's figure, made once at the start
extern std::list<Enemy*> enemies;    // every live enemy, in creation order
extern std::list<PowerUp*> powerups; // every power-up on the field, in creation order
extern std::list<Box*> boxes;        // every box whose fuse is still running, in placement order
extern std::atomic<int> quitnow;     // set by the window thread when the close button is pressed
extern std::atomic<int> logic_time;  // ticks raised by the timer thread and not yet worked off

// Timer callback, 60 times a second on Allegro's timer thread.
void logic_timer();
// Close-button callback, on Allegro's window thread.
void close_callback();

// Makes the hero, the first ten enemies and the first power-up.
void set_up_field();
// One logic tick: box placement, the boxes, the enemies, the hero, the level rise.
void do_tick();
// One frame into `buffer`, copied to the screen.
void draw_frame(BITMAP* buffer);
// Runs passes until the player quits (returns true: ESC or the close button)
// or the deletes are used up (returns false, after that pass's frame).
bool run_game(BITMAP* buffer);
// Draws "GAME OVER" straight onto the screen and waits for ESC.
void game_over();

// Frees every entity and puts the globals back to their start values.
void reset_game();
