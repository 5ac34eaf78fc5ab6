/*
 * Checks, pixel by pixel, what the field looks like and how a pass of the main loop turns pending
 * ticks into a frame. Expected pictures are built in a second bitmap, mostly from Allegro's own
 * font, and the pixels that differ from the game's drawing are counted. The fixture hands over
 * loaded sprites, a black buffer and an empty object list, so a test places its objects before it
 * draws. Sprites, objects, score, ticks and keys are globals shared with the game, so a second
 * scene in the same test must clear what the first one left.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

// Rows of text drawn white on black at (x, y), 8 pixels a row, as a reference.
void rows_at(BITMAP* bmp, int x, int y, const std::vector<std::string>& rows) {
  for (size_t i = 0; i < rows.size(); i++)
    textout_ex(bmp, font, rows[i].c_str(), x, y + 8 * int(i), makecol(255, 255, 255), -1);
}

// Seven characters in three rows of 8-pixel cells give the 56x24 ship. Each escaped backslash
// counts as one character.
const std::vector<std::string> ship_rows = {"  /^\\ ", " / _ \\", "|*| |*|"};

}  // namespace

// The address of the global sprite pointer is kept, not the bitmap, so the sprite is looked up
// when its case is checked. Sizes are in pixels: seven rows of eight characters make 64x56.
struct SpriteCase {
  const char* name;
  BITMAP** sprite;
  int w, h;
  std::vector<std::string> rows;
};

TEST_F(FieldTest, SpritesAreTheirRowsOfTextInWhiteOnTheMaskColour) {
  const SpriteCase cases[] = {
      {"bullet", &bullet, 8, 8, {"^"}},
      {"player", &player, 56, 24, ship_rows},
      {"asteroid1", &asteroid1, 64, 56,
       {"   __   ", "  /  \\  ", "  |  %\\ ", " /  %% |", " |     /", " | % % \\", " \\_____/"}},
      {"asteroid2", &asteroid2, 64, 56,
       {"   _|_  ", "  /   | ", " | % /  ", " | % |  ", " |%  \\  ", "  \\_ _| ", "    |   "}},
      {"asteroid3", &asteroid3, 64, 56,
       {"   ___  ", "  /   | ", " | % /  ", " | % |  ", " |   \\  ", "  \\%% | ", "   \\_/  "}},
  };
  for (const SpriteCase& c : cases) {
    BITMAP* s = *c.sprite;
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(bitmap_color_depth(s), 16) << c.name;
    ASSERT_EQ(s->w, c.w) << c.name;
    ASSERT_EQ(s->h, c.h) << c.name;
    BITMAP* ref = create_bitmap(c.w, c.h);
    // Magenta is Allegro's mask colour at 16 bits. The text is drawn with background -1, which
    // leaves it in place around the glyphs, so a sprite with black blanks would differ from the
    // reference.
    clear_to_color(ref, makecol(255, 0, 255));
    for (size_t i = 0; i < c.rows.size(); i++)
      textout_ex(ref, font, c.rows[i].c_str(), 0, 8 * int(i), makecol(255, 255, 255), -1);
    EXPECT_EQ(headless::differing_pixels(s, ref), 0) << c.name;
    destroy_bitmap(ref);
  }
  EXPECT_EQ(getpixel(player, 0, 0), bitmap_mask_color(player)) << "blank cells are transparent";
}

TEST_F(FieldTest, StartFieldIsTheUprightShipAtTheCentreAndThreeRandomAsteroids) {
  for (unsigned seed : {1u, 77u, 123456u}) {
    srand(seed);
    // The same five draws per asteroid, in the order the start field must make them. Swapping two
    // of them, say angle and speed, would change the values even with the same seed.
    struct Drawn {
      float x, y, angle, speed, heading;
    } want[3];
    for (Drawn& d : want) {
      d.x = rand() % 290;
      d.y = rand() % 210;
      d.angle = 2 * (double(rand()) / RAND_MAX) * kPi;
      d.speed = 2 * (double(rand()) / RAND_MAX);
      d.heading = 2 * (double(rand()) / RAND_MAX) * kPi;
    }
    // The sixteenth number after the seed. If the start field draws one number more or less than 3
    // x 5, the next rand() after it no longer matches.
    int next = rand();

    // SetUp has already made the sprites and the test has emptied the list, so the old sprites are
    // freed before init_graphics makes new ones.
    destroy_sprites();
    objects.clear();
    srand(seed);
    ASSERT_TRUE(init_graphics());
    EXPECT_EQ(rand(), next) << "the start field draws 15 random numbers, seed " << seed;
    ASSERT_EQ(objects.size(), 4u);
    const obj& ship = objects.front();
    EXPECT_EQ(ship.sprite, player);
    EXPECT_EQ(ship.x, 320.0f);
    EXPECT_EQ(ship.y, 240.0f);
    EXPECT_FLOAT_EQ(ship.angle, kPi / 2);
    EXPECT_FLOAT_EQ(ship.heading, kPi / 2);
    EXPECT_EQ(ship.spin, 0.0f);
    EXPECT_EQ(ship.speed, 0.0f);
    BITMAP* sprites[] = {asteroid1, asteroid2, asteroid3};
    int i = 0;
    for (auto it = std::next(objects.begin()); it != objects.end(); ++it, ++i) {
      EXPECT_EQ(it->sprite, sprites[i]) << "asteroid " << i;
      EXPECT_EQ(it->x, want[i].x) << "asteroid " << i << ", seed " << seed;
      EXPECT_EQ(it->y, want[i].y) << "asteroid " << i << ", seed " << seed;
      EXPECT_FLOAT_EQ(it->angle, want[i].angle) << "asteroid " << i << ", seed " << seed;
      EXPECT_FLOAT_EQ(it->speed, want[i].speed) << "asteroid " << i << ", seed " << seed;
      EXPECT_FLOAT_EQ(it->heading, want[i].heading) << "asteroid " << i << ", seed " << seed;
      EXPECT_FLOAT_EQ(it->spin, kPi / 120);
      EXPECT_LE(it->speed, 2.0f);
      EXPECT_LE(it->angle, float(2 * kPi));
    }
  }
}

// Upright, pi / 2, is step 0, and a larger angle gives a smaller number: pi is a quarter turn
// further, so -64. At 0.99 of a step to either side the result is still 0, which rules out
// rounding to nearest as well as rounding down; at 1.01 it is -1 or 1.
TEST_F(FieldTest, RotationIsInWholeStepsOfA256thOfATurnTruncatedTowardZero) {
  const struct {
    double angle;
    int want;
  } cases[] = {
      {kPi / 2, 0},      {0, 64},        {kPi, -64},
      {3 * kPi / 2, -128}, {2 * kPi, -192},
      {kPi / 2 + 2 * kPi / 256 * 0.99, 0}, {kPi / 2 - 2 * kPi / 256 * 0.99, 0},
      {kPi / 2 + 2 * kPi / 256 * 1.01, -1}, {kPi / 2 - 2 * kPi / 256 * 1.01, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rotation_of(float(c.angle)), c.want) << "angle " << c.angle;
}

TEST_F(FieldTest, AFrameIsTheObjectsAtTheirOwnPlacesAndAnglesAndTheScoreOnTop) {
  score = 0;
  put_ship();
  put_shot(100, 100);          // upright
  put_shot(200, 300, 0, 5);    // the same sprite, turned to the right
  // A stray blue pixel that must survive: draw only paints over the buffer, and clearing it is
  // left to the caller.
  putpixel(buffer, 600, 400, makecol(0, 0, 255));
  draw(buffer);

  BITMAP* ref = create_bitmap(640, 480);
  clear_to_color(ref, 0);
  // Sprites are centred on their object: the 56x24 ship at (320, 240) starts at (320 - 28, 240 -
  // 12), and the 8x8 shot at (100, 100) starts at (96, 96).
  rows_at(ref, 292, 228, ship_rows);
  rows_at(ref, 96, 96, {"^"});
  // The shot turned a quarter clockwise: sprite pixel (px, py) lands at
  // (x + 3 - py, y + px - 4).
  for (int py = 0; py < 8; py++)
    for (int px = 0; px < 8; px++)
      if (white_at(bullet, px, py)) putpixel(ref, 200 + 3 - py, 300 + px - 4, makecol(255, 255, 255));
  rows_at(ref, 2, 2, {"Score: 0"});
  putpixel(ref, 600, 400, makecol(0, 0, 255));
  EXPECT_EQ(headless::differing_pixels(buffer, ref), 0);
  EXPECT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects.front().x, 320.0f) << "drawing changes no object";

  score = 1234;
  clear_to_color(buffer, 0);
  clear_to_color(ref, 0);
  objects.clear();
  draw(buffer);
  rows_at(ref, 2, 2, {"Score: 1234"});
  EXPECT_EQ(headless::differing_pixels(buffer, ref), 0) << "the score alone";
  destroy_bitmap(ref);
}

TEST_F(FieldTest, AShipAtAngleZeroIsDrawnWithItsNoseToTheRight) {
  put_ship(320, 240, 0);
  draw(buffer);
  // A quarter turn clockwise about the centre (28, 12).
  int wrong = 0, tip_x = 0;
  for (int py = 0; py < 24; py++)
    for (int px = 0; px < 56; px++) {
      // Turning clockwise sends sprite rows to columns: the top row, py = 0, lands at x = 331 and
      // the bottom row, py = 23, at x = 308. Columns px = 0 to 55 become y = 212 to 267.
      int x = 320 + 11 - py, y = 240 + px - 28;
      if (white_at(buffer, x, y) != white_at(player, px, py)) wrong++;
    }
  for (int x = 300; x < 345; x++)
    for (int y = 205; y < 275; y++)
      if (white_at(buffer, x, y)) tip_x = std::max(tip_x, x);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(tip_x, 320 + 11 - 0) << "the top row, with the nose, is rightmost";
}

struct CopyCase {
  const char* what;
  float x;
  std::vector<int> want;
};

// A copy is due when x is less than 120 (asteroid), 80 (ship) or 16 (shot) from a side edge; at
// exactly that distance there is none. The copy is placed 640 away from the truncated x, not
// truncated after the shift: 520.1 gives 520 and -120, where 520.1 - 640 = -119.9 would have
// become -119.
TEST_F(FieldTest, ObjectsNearASideEdgeGetACopyAtTheOtherSide) {
  const CopyCase asteroid_cases[] = {
      {"asteroid", 0, {0, 640}},     {"asteroid", 119.9f, {119, 759}}, {"asteroid", 120, {120}},
      {"asteroid", 320, {320}},      {"asteroid", 520, {520}},         {"asteroid", 520.1f, {520, -120}},
      {"asteroid", 640, {640, 0}},
  };
  const CopyCase ship_cases[] = {{"ship", 79.9f, {79, 719}}, {"ship", 80, {80}},
                                 {"ship", 560, {560}},       {"ship", 560.5f, {560, -80}}};
  const CopyCase shot_cases[] = {{"shot", 15.5f, {15, 655}}, {"shot", 16, {16}},
                                 {"shot", 624, {624}},       {"shot", 624.5f, {624, -16}}};
  auto check = [](BITMAP* sprite, const CopyCase& c) {
    obj o{sprite, c.x, 100, 0, 0, 0, 0};
    int xs[3];
    int n = draw_positions(o, xs);
    EXPECT_EQ(std::vector<int>(xs, xs + n), c.want) << c.what << " at x " << c.x;
  };
  for (const CopyCase& c : asteroid_cases) check(asteroid1, c);
  for (const CopyCase& c : ship_cases) check(player, c);
  for (const CopyCase& c : shot_cases) check(bullet, c);
}

TEST_F(FieldTest, AnObjectOnAnEdgeShowsItsOtherHalfOnlyAcrossTheSideEdges) {
  // Counts white pixels with x1 and y1 excluded, so neighbouring areas can share a border without
  // counting a pixel twice.
  auto white_in = [this](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) n += white_at(buffer, x, y);
    return n;
  };
  // Angle pi / 2 draws the asteroid unturned, so its 64 pixels cover x from -32 to 31, and the
  // copy at 640 covers 608 to 671. Each half therefore falls inside one of the two 32-pixel strips
  // counted below. The 80x12 corner subtracted from the total holds the score text.
  put_asteroid(0, 240, 0, 0, kPi / 2);
  draw(buffer);
  int left = white_in(0, 200, 32, 280), right = white_in(608, 200, 640, 280);
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0) << "the part beyond the left edge shows at the right";
  EXPECT_EQ(left + right, white_in(0, 0, 640, 480) - white_in(0, 0, 80, 12)) << "nothing else drawn";

  clear_to_color(buffer, 0);
  objects.clear();
  // At y = 0 the sprite reaches down to row 27. A copy across the bottom would be centred on 480
  // and show from row 452, inside the area that must stay empty.
  put_asteroid(320, 0, 0, 0, kPi / 2);
  draw(buffer);
  EXPECT_GT(white_in(280, 12, 360, 40), 0);
  EXPECT_EQ(white_in(0, 400, 640, 480), 0) << "no copy across the bottom edge";
}

// Pending ticks are dropped, not worked off: five of them still give one step of 0.4, where five
// steps would have brought the speed to 2.0.
TEST_F(FieldTest, APassRunsOneStepForAnyNumberOfPendingTicksAndShowsTheFrame) {
  put_ship();
  key[KEY_UP] = 1;
  clear_to_color(screen, makecol(0, 0, 255));
  putpixel(buffer, 600, 400, makecol(0, 0, 255));  // left over from an earlier frame
  ticks = 5;
  run_pass(buffer);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(headless::pixel(buffer, 600, 400), (headless::Rgb{0, 0, 0})) << "the frame starts black";
  EXPECT_FLOAT_EQ(objects.front().speed, 0.4f) << "one step of thrust";
  EXPECT_FLOAT_EQ(objects.front().y, 240 - 0.4f);
  EXPECT_EQ(headless::differing_pixels(buffer, screen), 0) << "the frame is on the screen";

  // The screen is painted blue again so that the frame shown by the first pass cannot pass for one
  // shown by the second.
  clear_to_color(screen, makecol(0, 0, 255));
  run_pass(buffer);
  EXPECT_FLOAT_EQ(objects.front().speed, 0.4f) << "no tick, no step";
  EXPECT_EQ(headless::differing_pixels(buffer, screen), 0) << "but a frame all the same";
}

// A pass would have set ticks to 0 and copied a frame over the blue screen, so both staying as
// they were shows that ESC is tested before the first pass.
TEST_F(FieldTest, EscAlreadyDownEndsTheLoopBeforeAnyFrame) {
  put_ship();
  ticks = 3;
  key[KEY_ESC] = 1;
  clear_to_color(screen, makecol(0, 0, 255));
  main_loop(buffer);
  EXPECT_EQ(ticks, 3) << "no step ran";
  EXPECT_EQ(headless::pixel(screen, 320, 240), (headless::Rgb{0, 0, 255})) << "nothing was shown";
}
