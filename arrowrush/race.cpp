/*
 * Moves the race on in whole timer ticks. tick() raises the counter on the timer thread; pass()
 * checks the clock, has batch() work the counter off through logic(), then draws one frame.
 * logic() moves the arrows, matches a key against a[where] and goes on to the next level through
 * newLevel(). Both bitmaps have to exist and newLevel() has to have filled the row and the clock
 * before the first pass().
 */
#include "race.h"

#include <cmath>
#include <cstdlib>

const char* arrows[25] = {
    "  #  ", " ### ", "#####", "  #  ", "  #  ",  // up
    "  #  ", "  ## ", "#####", "  ## ", "  #  ",  // right
    "  #  ", "  #  ", "#####", " ### ", "  #  ",  // down
    "  #  ", " ##  ", "#####", " ##  ", "  #  ",  // left
    "     ", "#####", "#   #", "#####", "     ",  // SPACE
};
int keys[5] = {KEY_UP, KEY_RIGHT, KEY_DOWN, KEY_LEFT, KEY_SPACE};

std::atomic<int> ticks{0};
BITMAP* buf = nullptr;
BITMAP* buf2 = nullptr;
double timeLeft = 0;
Arrow a[6];
int where = 0;

namespace {

const int row_top = 220;
const int pitch = 60;
const double fade_step = 0.02;
const double drag = 0.99;
// Seconds taken off per tick. It matches the 100 ticks a second that init() installs, so a change
// to one needs a change to the other.
const double clock_step = 0.01;
const int instruction_colour[3] = {200, 200, 255};

}  // namespace

Character::Character(double x, double y, char c) : x(x), y(y), vx(0), vy(0), c(c) {}

void Character::update() {
  x += vx;
  y += vy;
  vx *= drag;
  vy *= drag;
}

void Character::draw(int colour) { textprintf_ex(buf, font, (int)x, (int)y, colour, -1, "%c", c); }

Arrow::Arrow(int type, int pos, int count) : type(type) {
  // For six arrows the row takes 60 * 6 - 10 = 350, half of it 175, so arrow 0 starts at 145 and
  // arrow 5 at 445.
  int left = 320 + pitch * pos - (pitch * count - 10) / 2;
  for (int r = 0; r < 5; r++)
    for (int k = 0; k < 5; k++) chars[5 * r + k] = Character(left + 8 * k, row_top + 8 * r, arrows[5 * type + r][k]);
  exploding = false;
  alpha = 1.0;
}

void Arrow::update() {
  if (exploding) {
    alpha -= fade_step;
    if (alpha <= 0) return;
  }
  for (Character& ch : chars) ch.update();
}

void Arrow::asplode() {
  exploding = true;
  for (Character& ch : chars) {
    ch.vx = 0;
    ch.vy = -1.0;
  }
}

void Arrow::draw() {
  if (alpha <= 0) return;
  int g = (int)(alpha * 255);
  int colour = makecol(g, g, g);
  for (Character& ch : chars) ch.draw(colour);
}

// Runs on Allegro's timer thread.
void tick() { ticks++; }
END_OF_FUNCTION(tick)

void newLevel(int level) {
  for (int i = 0; i < 6; i++) a[i] = Arrow(rand() % 5, i, 6);
  timeLeft = level == 1 ? 30.0 : 5.0 * std::pow(0.89, level - 2);
  where = 0;
}

void logic(int& level) {
  // Moving comes before the key, so an arrow answered in this tick first fades in the next one.
  for (Arrow& arrow : a) arrow.update();
  if (keypressed()) {
    int s = readkey() >> 8;
    // After the sixth answer there is no arrow left to match: the key is dropped.
    if (where < 6) {
      if (s == keys[a[where].type]) {
        a[where].asplode();
        where += 1;
      } else {
        // The subtraction below turns this into -0.01, and pass() ends play on its next call.
        timeLeft = 0;
      }
    }
  }
  timeLeft -= clock_step;
  // Checked after the clock step, so the new level starts with its full time even if the old clock
  // had already run out.
  if (a[5].alpha <= 0) {
    level += 1;
    newLevel(level);
  }
}

void batch(int& level) {
  while (ticks > 0) {
    logic(level);
    ticks--;
  }
}

int clock_colour(double t) {
  if (t > 2.0) return makecol(255, 255, 255);
  // 1.5 gives 0.5 * 255 = 127, and at 1.0 the second branch starts again from 255.
  int c = t > 1.0 ? (int)((t - 1.0) * 255) : (int)(t * 255);
  if (c < 0) c = 0;  // the frame after the clock has run out shows pure red
  return makecol(255, c, c);
}

void draw(int level) {
  clear_bitmap(buf);
  clear_bitmap(buf2);
  for (Arrow& arrow : a) arrow.draw();
  int ink = makecol(instruction_colour[0], instruction_colour[1], instruction_colour[2]);
  textprintf_centre_ex(buf, font, 320, 110, ink, -1, "Press the keys in the order of their appearance.");
  textprintf_centre_ex(buf, font, 320, 120, ink, -1, "The keys are the cursor keys + SPACE.");
  textprintf_centre_ex(buf, font, 320, 130, ink, -1, "Each consecutive level has less time alloted.");
  textprintf_centre_ex(buf, font, 320, 140, ink, -1, "Don't make a mistake or it's game over.");
  // The clock line is enlarged to double size from the second bitmap.
  textprintf_centre_ex(buf2, font, 320, 300, clock_colour(timeLeft), -1, "Time left: %0.2lf", timeLeft);
  stretch_blit(buf2, buf, 240, 298, 160, 12, 160, 292, 320, 24);
  textprintf_right_ex(buf, font, 632, 8, makecol(255, 255, 0), -1, "LEVEL: %d", level);
  blit(buf, screen, 0, 0, 0, 0, 640, 480);
}

bool pass(int& level) {
  // Tested before the batch, so the frame in which time ran out is still drawn.
  if (!(timeLeft > 0) || key[KEY_ESC]) return false;
  batch(level);
  draw(level);
  return true;
}

void game_over(int level) {
  clear_bitmap(screen);
  textprintf_centre_ex(screen, font, 320, 240, makecol(255, 64, 64), -1, "*** GAME OVER ***");
  textprintf_centre_ex(screen, font, 320, 250, makecol(255, 128, 64), -1, "Level achieved: %d", level);
  textprintf_centre_ex(screen, font, 320, 260, makecol(255, 128, 64), -1, "Press a key two times to quit.");
  // Keys typed during play do not count as the two presses.
  while (keypressed()) readkey();
  readkey();
  readkey();
}

// Leaves the arrows as they are and the clock at 0, so pass() returns false until newLevel() has
// been called.
void reset_race() {
  ticks = 0;
  timeLeft = 0;
  where = 0;
}
