// The field's globals, the timer callback and the main loop.
#include "field.h"

std::list<obj> objects;
BITMAP* bullet = nullptr;
BITMAP* player = nullptr;
BITMAP* asteroid1 = nullptr;
BITMAP* asteroid2 = nullptr;
BITMAP* asteroid3 = nullptr;
int score = 0;
int cooldown = 0;
int cooldown_default = 30;
std::atomic<int> ticks{0};

// Runs on Allegro's timer thread.
void tick() { ticks++; }
END_OF_FUNCTION(tick)

void run_pass(BITMAP* buffer) {
  if (ticks > 0) {
    logic();
    ticks = 0;
  }
  clear(buffer);
  draw(buffer);
  blit(buffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
  if (ticks == 0) rest(1);
}

void main_loop(BITMAP* buffer) {
  while (!key[KEY_ESC]) run_pass(buffer);
}

void reset_field() {
  objects.clear();
  score = 0;
  cooldown = 0;
  cooldown_default = 30;
  ticks = 0;
}
