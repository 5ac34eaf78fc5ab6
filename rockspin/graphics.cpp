// The sprites made from text, the start field and the drawing of a frame.
#include <cmath>
#include <cstdlib>

#include "angles.h"
#include "field.h"

namespace {

const float asteroid_spin = pi / 120;  // one turn in 240 ticks

const char* const bullet_rows[] = {"^"};
const char* const player_rows[] = {"  /^\\ ", " / _ \\", "|*| |*|"};
const char* const asteroid1_rows[] = {"   __   ", "  /  \\  ", "  |  %\\ ", " /  %% |",
                                      " |     /", " | % % \\", " \\_____/"};
const char* const asteroid2_rows[] = {"   _|_  ", "  /   | ", " | % /  ", " | % |  ",
                                      " |%  \\  ", "  \\_ _| ", "    |   "};
const char* const asteroid3_rows[] = {"   ___  ", "  /   | ", " | % /  ", " | % |  ",
                                      " |   \\  ", "  \\%% | ", "   \\_/  "};

// Renders rows of text, one 8-pixel line each, into a new bitmap that is
// transparent (the mask colour) everywhere but the glyphs. Null when the
// bitmap cannot be created.
BITMAP* render_sprite(int w, int h, const char* const* rows, int count) {
  BITMAP* sprite = create_bitmap(w, h);
  if (!sprite) return nullptr;
  clear_to_color(sprite, makecol(255, 0, 255));
  // Colour -1 is every bit set, white at 16 bits.
  for (int i = 0; i < count; i++) textout_ex(sprite, font, rows[i], 0, 8 * i, -1, -1);
  return sprite;
}

obj random_asteroid(BITMAP* sprite) {
  obj a;
  a.sprite = sprite;
  a.x = rand() % (SCREEN_W / 2 - 30);
  a.y = rand() % (SCREEN_H / 2 - 30);
  a.angle = 2 * frand() * pi;
  a.spin = asteroid_spin;
  a.speed = 2 * frand();
  a.heading = 2 * frand() * pi;
  return a;
}

// pivot_sprite, masked, with the 16.16 positions made by multiplying: the
// copy at the left edge has a negative x, which Allegro's inline version
// would shift left, and that is undefined for a negative number.
void pivot_masked(BITMAP* bmp, BITMAP* sprite, int x, int y, int cx, int cy, fixed angle) {
  bmp->vtable->pivot_scaled_sprite_flip(bmp, sprite, x * 65536, y * 65536, cx * 65536, cy * 65536,
                                        angle, 0x10000, FALSE);
}

}  // namespace

float frand() { return static_cast<float>(static_cast<double>(rand()) / RAND_MAX); }

bool init_graphics() {
  if (!(bullet = render_sprite(8, 8, bullet_rows, 1))) return false;
  if (!(player = render_sprite(56, 24, player_rows, 3))) return false;
  if (!(asteroid1 = render_sprite(64, 56, asteroid1_rows, 7))) return false;
  if (!(asteroid2 = render_sprite(64, 56, asteroid2_rows, 7))) return false;
  if (!(asteroid3 = render_sprite(64, 56, asteroid3_rows, 7))) return false;

  obj ship;
  ship.sprite = player;
  ship.x = SCREEN_W / 2;
  ship.y = SCREEN_H / 2;
  ship.angle = pi / 2;
  ship.spin = 0;
  ship.speed = 0;
  ship.heading = pi / 2;
  objects.push_back(ship);
  objects.push_back(random_asteroid(asteroid1));
  objects.push_back(random_asteroid(asteroid2));
  objects.push_back(random_asteroid(asteroid3));
  return true;
}

void destroy_sprites() {
  BITMAP** sprites[] = {&asteroid1, &asteroid2, &asteroid3, &player, &bullet};
  for (BITMAP** s : sprites) {
    if (*s) destroy_bitmap(*s);
    *s = nullptr;
  }
}

int rotation_of(float angle) { return static_cast<int>((pi / 2 - angle) * 256 / (2 * pi)); }

int draw_positions(const obj& o, int xs[3]) {
  int margin = o.sprite->w + o.sprite->h;
  int n = 0;
  xs[n++] = static_cast<int>(o.x);
  if (o.x < margin) xs[n++] = static_cast<int>(o.x) + SCREEN_W;
  if (o.x > SCREEN_W - margin) xs[n++] = static_cast<int>(o.x) - SCREEN_W;
  return n;
}

void draw(BITMAP* bmp) {
  for (const obj& o : objects) {
    // itofix, as a product: the angle is negative for most of the turn.
    fixed angle = rotation_of(o.angle) * 65536;
    int xs[3];
    int n = draw_positions(o, xs);
    for (int i = 0; i < n; i++)
      pivot_masked(bmp, o.sprite, xs[i], static_cast<int>(o.y), o.sprite->w / 2, o.sprite->h / 2, angle);
  }
  textprintf_ex(bmp, font, 2, 2, -1, -1, "Score: %d", score);
}
