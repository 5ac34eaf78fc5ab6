/*
 * Checks the arrows and the set-up of a level directly, without passes or scripted keys: where the
 * glyphs sit, which shape and key belong to a type, how a level picks its row and time, and how an
 * answered arrow moves and fades. The expected shapes are a separate copy of the tables in
 * race.cpp, so a change to one side alone fails. Drawing is checked by putting the expected glyphs
 * into the fixture's reference bitmap and comparing pixels.
 */
#include <cmath>
#include <cstdlib>
#include <string>

#include "fixture.h"

namespace {

// The glyph of each type, top row first, and the key that answers it.
struct Shape {
  const char* name;
  const char* rows[5];
  int scancode;
};
// Indexed by arrow type. The scancodes are written out as numbers, so they do not come from the
// KEY_ constants that keys is built from.
const Shape shapes[5] = {
    {"up", {"  #  ", " ### ", "#####", "  #  ", "  #  "}, 84},
    {"right", {"  #  ", "  ## ", "#####", "  ## ", "  #  "}, 83},
    {"down", {"  #  ", "  #  ", "#####", " ### ", "  #  "}, 85},
    {"left", {"  #  ", " ##  ", "#####", " ##  ", "  #  "}, 82},
    {"SPACE", {"     ", "#####", "#   #", "#####", "     "}, 75},
};

}  // namespace

TEST_F(RaceTest, ARowOfSixHasLeftEdges145To445AtPitch60AndTop220) {
  const int lefts[6] = {145, 205, 265, 325, 385, 445};
  for (int pos = 0; pos < 6; pos++) {
    Arrow arrow(4, pos, 6);
    for (int r = 0; r < 5; r++)
      for (int k = 0; k < 5; k++) {
        const Character& ch = arrow.chars[5 * r + k];
        EXPECT_EQ(ch.x, lefts[pos] + 8 * k) << "arrow " << pos << " glyph " << r << "," << k;
        EXPECT_EQ(ch.y, 220 + 8 * r) << "arrow " << pos << " glyph " << r << "," << k;
        EXPECT_EQ(ch.vx, 0.0);
        EXPECT_EQ(ch.vy, 0.0);
      }
    EXPECT_FALSE(arrow.exploding);
    EXPECT_EQ(arrow.alpha, 1.0);
  }
}

TEST_F(RaceTest, EachTypeHasItsGlyphRowsAndAnsweringScancode) {
  for (int t = 0; t < 5; t++) {
    Arrow arrow(t, 2, 6);
    EXPECT_EQ(arrow.type, t);
    for (int r = 0; r < 5; r++) {
      std::string row;
      for (int k = 0; k < 5; k++) row += arrow.chars[5 * r + k].c;
      EXPECT_EQ(row, shapes[t].rows[r]) << shapes[t].name << " row " << r;
    }
    EXPECT_EQ(keys[t], shapes[t].scancode) << shapes[t].name;
  }
}

TEST_F(RaceTest, ALevelDrawsOneRandPerArrowFromTheLeft) {
  bool seen[5] = {};
  for (unsigned seed = 1; seed <= 40; seed++) {
    srand(seed);
    int r[7];
    // Seven numbers are recorded for six arrows; the seventh shows afterwards that newLevel() took
    // no more and no fewer.
    for (int& v : r) v = rand();
    srand(seed);
    newLevel(3);
    for (int i = 0; i < 6; i++) {
      EXPECT_EQ(a[i].type, r[i] % 5) << "seed " << seed << " arrow " << i;
      EXPECT_EQ(a[i].chars[0].x, 145 + 60 * i);
      seen[a[i].type] = true;
    }
    EXPECT_EQ(rand(), r[6]) << "a level draws exactly six numbers";
  }
  for (int t = 0; t < 5; t++) EXPECT_TRUE(seen[t]) << "type " << t << " never drawn";
}

TEST_F(RaceTest, LevelTimesAre30ThenFiveSecondsShrinkingBy11PercentAndLeftoversAreDropped) {
  struct Case {
    int level;
    double seconds, tolerance;
  };
  const Case cases[] = {{1, 30.0, 1e-12}, {2, 5.0, 1e-12}, {3, 4.45, 1e-9},
                        {10, 1.97, 0.002}, {20, 0.614, 0.0005}, {21, 0.546, 0.0005}};
  for (const Case& c : cases) {
    timeLeft = 12.34;  // what was left of the level before
    where = 6;
    // Together with where at 6 this is the state logic() sees when the last arrow has faded out;
    // newLevel() has to replace all of it.
    a[5].alpha = -0.02;
    newLevel(c.level);
    EXPECT_NEAR(timeLeft, c.seconds, c.tolerance) << "level " << c.level;
    EXPECT_EQ(where, 0) << "level " << c.level;
    for (int i = 0; i < 6; i++) {
      EXPECT_FALSE(a[i].exploding);
      EXPECT_EQ(a[i].alpha, 1.0);
    }
  }
}

TEST_F(RaceTest, AnUnansweredArrowStaysPutAndWhite) {
  set_row({0, 1, 2, 3, 4, 0});
  for (int n = 0; n < 100; n++) a[1].update();
  EXPECT_EQ(a[1].alpha, 1.0);
  EXPECT_EQ(a[1].chars[7].x, 205 + 16);
  EXPECT_EQ(a[1].chars[7].y, 228);
}

// An answered arrow: drawn for 49 more ticks in a fading grey, rising about
// 38.9 pixels with a speed that drops by 1 % a tick, then gone.
TEST_F(RaceTest, AnAnsweredArrowRisesAndFadesFor49TicksThenIsGone) {
  set_row({0, 1, 2, 3, 4, 0});
  Arrow& arrow = a[2];  // down, left edge 265
  arrow.asplode();
  EXPECT_TRUE(arrow.exploding);
  EXPECT_EQ(arrow.alpha, 1.0) << "answering does not fade it yet";

  struct Sample {
    int ticks, grey;
  };
  // Grey is alpha * 255 cut to a whole number: after 5 ticks 0.9 * 255 = 229.5 gives 229, after 49
  // ticks 0.02 * 255 = 5.1 gives 5.
  const Sample samples[] = {{0, 255}, {5, 229}, {25, 127}, {49, 5}};
  int done = 0;
  for (const Sample& s : samples) {
    for (; done < s.ticks; done++) arrow.update();
    double rise = 0, v = 1.0;
    // update() moves before it slows, so the first step is a full pixel; five ticks add up to
    // 4.90099501.
    for (int k = 0; k < s.ticks; k++, v *= 0.99) rise += v;
    for (const Character& ch : arrow.chars) {
      EXPECT_DOUBLE_EQ(ch.vy, -std::pow(0.99, s.ticks));
      EXPECT_EQ(ch.vx, 0.0);
    }
    EXPECT_NEAR(arrow.chars[0].y, 220 - rise, 1e-9) << s.ticks << " ticks";

    clear_bitmap(buf);
    clear_bitmap(reference);
    arrow.draw();
    // The height is cut to a whole pixel as Character::draw() does: a rise of 4.9 puts the top row
    // at 215.
    for (int r = 0; r < 5; r++)
      for (int k = 0; k < 5; k++)
        if (shapes[2].rows[r][k] == '#')
          textout_ex(reference, font, "#", 265 + 8 * k, (int)(220 - rise) + 8 * r, rgb(s.grey, s.grey, s.grey), -1);
    EXPECT_EQ(headless::differing_pixels(buf, reference), 0) << s.ticks << " ticks after the answer";
  }
  EXPECT_NEAR(220 - arrow.chars[0].y, 38.9, 0.05);

  // update() returns as soon as alpha is zero or less, before the glyphs are moved, so the height
  // must stay the same.
  double y_before = arrow.chars[0].y;
  arrow.update();  // the fiftieth
  EXPECT_LE(arrow.alpha, 0.0);
  EXPECT_EQ(arrow.chars[0].y, y_before) << "a faded arrow no longer moves";
  clear_bitmap(buf);
  arrow.draw();
  clear_bitmap(reference);
  EXPECT_EQ(headless::differing_pixels(buf, reference), 0) << "a faded arrow is not drawn";
}
