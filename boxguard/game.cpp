#include "game.h"

#include <allegro.h>

int del_num = 3;
int level = 1;
Hero* myHero = nullptr;
std::list<Enemy*> enemies;
std::list<PowerUp*> powerups;
std::list<Box*> boxes;
std::atomic<int> quitnow{0};
std::atomic<int> logic_time{0};

namespace {

const int first_enemies = 10;      // enemies on the field at the start
const int enemies_per_level = 10;  // a new level brings this many times its number

}  // namespace

void logic_timer() { logic_time++; }
END_OF_FUNCTION(logic_timer)

void close_callback() { quitnow = 1; }
END_OF_FUNCTION(close_callback)

void set_up_field() {
  myHero = new Hero;
  for (int i = 0; i < first_enemies; i++) new Enemy;
  new PowerUp;
}

void do_tick() {
  if (mouse_b & 1) {
    new Box(mouse_x, mouse_y);
    // One box per press: nothing else runs until the button is let go.
    while (mouse_b & 1) rest(0);
  }

  // A box that fires leaves the list during its Act, so step past it first.
  for (auto it = boxes.begin(); it != boxes.end();) {
    Box* b = *it++;
    b->Act();
  }
  for (Enemy* e : enemies) e->Act();
  myHero->Act();

  if (enemies.empty()) {
    level++;
    for (int i = 0; i < enemies_per_level * level; i++) new Enemy;
    for (int i = 0; i < level; i++) new PowerUp;
  }
}

void draw_frame(BITMAP* buffer) {
  clear_bitmap(buffer);
  myHero->Render(buffer);
  for (Enemy* e : enemies) e->Render(buffer);
  for (PowerUp* p : powerups) p->Render(buffer);
  for (Box* b : boxes) b->Render(buffer);
  textprintf_ex(buffer, font, 0, 0, makecol(255, 255, 255), -1, "You have %i deletes left, use them wisely...",
                del_num);
  blit(buffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
}

bool run_game(BITMAP* buffer) {
  do {
    if (key[KEY_ESC]) return true;
    if (quitnow) return true;
    // Polled: rest(0) only yields, so a tick is picked up as soon as it comes.
    while (logic_time == 0) rest(0);
    // Ticks that arrive meanwhile join this batch.
    while (logic_time > 0) {
      do_tick();
      logic_time--;
    }
    draw_frame(buffer);
  } while (del_num > 0);
  return false;
}

void game_over() {
  textprintf_ex(screen, font, SCREEN_W / 2, SCREEN_H / 2, makecol(255, 0, 0), makecol(0, 0, 0), "GAME OVER");
  while (!key[KEY_ESC]) rest(0);
}

void reset_game() {
  for (Box* b : boxes) delete b;
  boxes.clear();
  while (!powerups.empty()) delete powerups.front();  // each leaves the list itself
  for (Enemy* e : enemies) delete e;
  enemies.clear();
  delete myHero;
  myHero = nullptr;
  del_num = 3;
  level = 1;
  quitnow = 0;
  logic_time = 0;
}
