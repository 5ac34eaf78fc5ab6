#include "entities.h"

#include <allegro.h>

#include <cstdlib>

#include "game.h"

namespace {

const int protection_ticks = 180;  // ticks the hero cannot be hit after the start or a hit
const int fuse_ticks = 120;        // ticks from placing a box to its firing
const int hero_step = 2;           // pixels a tick per held key
const int box_reach = 20;          // an enemy fewer pixels than this from the centre is deleted
const int box_side = 20;           // pixels from the centre to each side of the drawn square

// The window around the hero's position (the top-left of its "H") in which an
// enemy hits it or a power-up is taken, in pixels; every bound is exclusive.
const int touch_side = 15;  // to the left and to the right
const int touch_above = 8;
const int touch_below = 13;

// x first, then y: the order of the two rand calls fixes every run's layout.
void random_place(int* x, int* y) {
  *x = rand() % SCREEN_W;
  *y = rand() % SCREEN_H;
}

// Whether an object at (ox, oy) lies in the hero's touch window.
bool touches(const Hero& hero, int ox, int oy) {
  int hx = hero.GetX(), hy = hero.GetY();
  return hx - touch_side < ox && ox < hx + touch_side && hy - touch_above < oy &&
         oy < hy + touch_below;
}

}  // namespace

Hero::Hero() {
  random_place(&x, &y);
  invulnerable = protection_ticks;
}

void Hero::Act() {
  if (key[KEY_D]) x += hero_step;
  if (key[KEY_A]) x -= hero_step;
  if (key[KEY_W]) y -= hero_step;
  if (key[KEY_S]) y += hero_step;

  if (y > SCREEN_H) y = SCREEN_H;
  if (y < 0) y = 0;
  if (x > SCREEN_W) x = SCREEN_W;
  if (x < 0) x = 0;

  // Counted down before the hit test, so a fresh protection lasts 179 ticks.
  if (invulnerable > 0) invulnerable--;

  for (Enemy* e : enemies) {
    if (invulnerable == 0 && touches(*this, e->GetX(), e->GetY())) {
      del_num--;
      random_place(&x, &y);
      invulnerable = protection_ticks;
    }
  }

  for (PowerUp* p : powerups) {
    if (touches(*this, p->GetX(), p->GetY())) {
      del_num++;
      delete p;  // leaves powerups; the walk must end here
      break;
    }
  }
}

void Hero::Render(BITMAP* bmp) {
  int colour = invulnerable != 0 ? makecol(255, 255, 0) : makecol(255, 0, 0);
  textprintf_ex(bmp, font, x, y - 8, colour, -1, "O");
  textprintf_ex(bmp, font, x, y, colour, -1, "H");
  textprintf_ex(bmp, font, x - 15, y, colour, -1, "o-");
  textprintf_ex(bmp, font, x + 5, y, colour, -1, "-o");
  textprintf_ex(bmp, font, x + 3, y + 8, colour, -1, "\\");
  textprintf_ex(bmp, font, x - 3, y + 8, colour, -1, "/");
  textprintf_ex(bmp, font, x + 5, y + 16, colour, -1, "b");
  textprintf_ex(bmp, font, x - 5, y + 16, colour, -1, "d");
}

Enemy::Enemy() {
  random_place(&x, &y);
  enemies.push_back(this);
}

void Enemy::Act() {
  if (x < myHero->GetX())
    x++;
  else
    x--;
  if (y < myHero->GetY())
    y++;
  else
    y--;
}

void Enemy::Render(BITMAP* bmp) {
  // Four fresh numbers every frame, in this order, make the digit flicker.
  int digit = rand() % 10;
  int blue = rand() % 256;
  int green = rand() % 256;
  int red = rand() % 256;
  textprintf_ex(bmp, font, x, y, makecol(red, green, blue), -1, "%i", digit);
}

PowerUp::PowerUp() {
  random_place(&x, &y);
  powerups.push_back(this);
}

PowerUp::~PowerUp() { powerups.remove(this); }

void PowerUp::Render(BITMAP* bmp) { textprintf_ex(bmp, font, x, y, makecol(255, 255, 0), -1, "*"); }

Box::Box(int x, int y) {
  del_num--;
  this->x = x;
  this->y = y;
  life = fuse_ticks;
  boxes.push_back(this);
}

void Box::Act() {
  life--;
  if (life != 0) return;
  for (auto it = enemies.begin(); it != enemies.end();) {
    Enemy* e = *it;
    if (x - box_reach < e->GetX() && e->GetX() < x + box_reach && y - box_reach < e->GetY() &&
        e->GetY() < y + box_reach) {
      it = enemies.erase(it);
      delete e;
    } else {
      ++it;
    }
  }
  boxes.remove(this);
  delete this;
}

void Box::Render(BITMAP* bmp) {
  int red = makecol(255, 0, 0);
  for (int i = -3; i <= 3; i++) {
    textprintf_ex(bmp, font, x - box_side, y + 8 * i, red, -1, "o");
    textprintf_ex(bmp, font, x + box_side, y + 8 * i, red, -1, "o");
  }
  for (int i = -3; i <= 3; i++) {
    textprintf_ex(bmp, font, x + 8 * i, y - box_side, red, -1, "o");
    textprintf_ex(bmp, font, x + 8 * i, y + box_side, red, -1, "o");
  }
}
