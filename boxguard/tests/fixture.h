// Shared set-up of boxguard's unit tests: Allegro without a display at the
// game's 16-bit depth, a back buffer, the game in its start state, no key or
// button held, and helpers that put objects where a test needs them.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>

#include <string>

#include "entities.h"
#include "game.h"
#include "headless.h"

// Reaches the entities' fields, which the game itself reads only through
// GetX and GetY.
struct TestAccess {
  static void place(Hero* h, int x, int y, int invulnerable) {
    h->x = x;
    h->y = y;
    h->invulnerable = invulnerable;
  }
  static int invulnerable(const Hero* h) { return h->invulnerable; }
  static void place(Enemy* e, int x, int y) {
    e->x = x;
    e->y = y;
  }
  static void place(PowerUp* p, int x, int y) {
    p->x = x;
    p->y = y;
  }
  static int x(const Box* b) { return b->x; }
  static int y(const Box* b) { return b->y; }
  static int life(const Box* b) { return b->life; }
};

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::start(16);
    reset_game();
    for (int k = 0; k < KEY_MAX; k++) key[k] = 0;
    mouse_b = 0;
    mouse_x = 0;
    mouse_y = 0;
    buffer = create_bitmap(640, 480);
    clear_bitmap(buffer);
    reference = create_bitmap(640, 480);
    clear_bitmap(reference);
  }
  void TearDown() override {
    reset_game();
    destroy_bitmap(reference);
    destroy_bitmap(buffer);
  }

  // A hero at (x, y), unprotected unless asked, in myHero.
  Hero* hero_at(int x, int y, int invulnerable = 0) {
    myHero = new Hero;
    TestAccess::place(myHero, x, y, invulnerable);
    return myHero;
  }
  Enemy* enemy_at(int x, int y) {
    Enemy* e = new Enemy;
    TestAccess::place(e, x, y);
    return e;
  }
  PowerUp* powerup_at(int x, int y) {
    PowerUp* p = new PowerUp;
    TestAccess::place(p, x, y);
    return p;
  }
  // Draws text into the reference the way the game should have drawn it.
  void expect_text(int x, int y, const std::string& s, int colour, int bg = -1) {
    textout_ex(reference, font, s.c_str(), x, y, colour, bg);
  }

  // The hero's eight pieces around its "H" at (x, y), as it should be drawn.
  void expect_hero(int x, int y, int colour) {
    expect_text(x, y - 8, "O", colour);
    expect_text(x, y, "H", colour);
    expect_text(x - 15, y, "o-", colour);
    expect_text(x + 5, y, "-o", colour);
    expect_text(x + 3, y + 8, "\\", colour);
    expect_text(x - 3, y + 8, "/", colour);
    expect_text(x + 5, y + 16, "b", colour);
    expect_text(x - 5, y + 16, "d", colour);
  }

  BITMAP* buffer = nullptr;
  BITMAP* reference = nullptr;
};

inline int rgb(int r, int g, int b) { return makecol(r, g, b); }

// Whether every pixel that `text` sets at (x, y) shows in `colour` on `bmp`.
inline bool shows_text(BITMAP* bmp, int x, int y, const std::string& text, int colour) {
  int w = text_length(font, text.c_str());
  BITMAP* probe = create_bitmap(w, 8);
  clear_to_color(probe, 0);
  textout_ex(probe, font, text.c_str(), 0, 0, 1, -1);
  bool ok = true;
  for (int py = 0; py < 8 && ok; py++)
    for (int px = 0; px < w && ok; px++)
      if (getpixel(probe, px, py) == 1 && getpixel(bmp, x + px, y + py) != colour) ok = false;
  destroy_bitmap(probe);
  return ok;
}
