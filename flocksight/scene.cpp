#include "scene.h"

#include <allegro.h>

#include <algorithm>
#include <cstdlib>

#include "landscape.h"
#include "textcell.h"

std::vector<BIRD> birds;
bool running = true;
std::atomic<int> sC{0};

namespace {

const int spawn_chance = 50;  // one spawn in this many steps, on average
const int right_start = -10;  // start column of a bird flying right
const int left_start = 90;    // start column of a bird flying left
const int bird_width = 6;

const char* const right_sprite[3] = {" (\\   ", "=( )O>", " (/   "};
const char* const left_sprite[3] = {"   /) ", "<O( )=", "   \\) "};

// True once a bird has passed the far edge: it never comes back, so keeping
// it would only make every later step and frame slower.
bool has_left_grid(const BIRD& bird) {
  if (bird.direction == 1) return bird.x > MAXW - 1;
  return bird.x + bird_width - 1 < 0;
}

}  // namespace

// Runs on Allegro's timer thread.
void sC_int() { sC++; }
END_OF_FUNCTION(sC_int)

void main_loop() {
  setFG(255, 255, 255);
  setBG(-1);
  while (running) {
    while (sC > 0) {
      do_input();
      do_logic();
      sC--;
    }
    draw();
    while (sC <= 0) rest(1);
  }
}

void do_input() {
  if (key[KEY_ESC]) running = false;
}

void do_logic() {
  if (rand() % spawn_chance == 25) add_bird();
  advance_birds();
}

void add_bird() {
  int direction = rand() % 2 + 1;
  BIRD bird;
  init_bird(&bird, direction);
  birds.push_back(bird);
}

void init_bird(BIRD* bird, int direction) {
  bird->x = direction == 1 ? right_start : left_start;
  bird->direction = direction;
  bird->y = rand() % MAXH;
  bird->dead = false;
}

void advance_birds() {
  for (BIRD& bird : birds) bird.x += bird.direction == 1 ? 1 : -1;
  birds.erase(std::remove_if(birds.begin(), birds.end(), has_left_grid), birds.end());
}

void draw() {
  draw_background();
  draw_birds();
  draw_crosshair();
  swap_buffers();
}

void draw_birds() {
  for (const BIRD& bird : birds)
    if (!bird.dead) draw_bird(bird);
}

void draw_bird(BIRD bird) {
  setBG(50, 50, 0);
  setFG(200, 200, 0);
  const char* const* sprite = bird.direction == 1 ? right_sprite : left_sprite;
  for (int k = 0; k < 3; k++) {
    gotoXY(bird.x, bird.y + k);
    output(sprite[k]);
  }
}

void draw_crosshair() {
  int cx = mouse_x / CELL;
  int cy = mouse_y / CELL;
  setFG(255, 0, 0);
  setBG(-1);
  gotoXY(cx - 1, cy - 1);
  output(" | ");
  gotoXY(cx - 1, cy);
  output("-:-");
  gotoXY(cx - 1, cy + 1);
  output(" | ");
}

void swap_buffers() { blit(buffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H); }

void reset_scene() {
  birds.clear();
  running = true;
  sC = 0;
}
