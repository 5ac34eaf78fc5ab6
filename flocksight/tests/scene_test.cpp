/*
 * Checks the birds' spawning, movement and drawing, then the crosshair, the composed frame and the
 * main loop. Expected pictures are built in reference, either cell by cell or by pointing the
 * global buffer at it for a moment, and then compared with what the scene drew. Spawn tests seed
 * rand() and read its sequence ahead to know what a step must do. The main loop tests call
 * sC_int() from a second thread, so the test decides when a tick arrives.
 */
#include <chrono>
#include <cstdlib>
#include <thread>

#include "fixture.h"
#include "landscape.h"

namespace {

// The drawing loop reads six characters from each row. The blanks count too, because they are
// painted in the birds' background colour.
const char* const right_rows[3] = {" (\\   ", "=( )O>", " (/   "};
const char* const left_rows[3] = {"   /) ", "<O( )=", "   \\) "};

// Finds a seed whose first rand() makes the spawn test succeed and whose
// second gives the wanted direction.
unsigned spawning_seed(int direction) {
  // The search has no upper bound and leaves rand() two draws into the sequence, so callers must
  // pass the result to srand() again before stepping the scene.
  for (unsigned seed = 1;; seed++) {
    srand(seed);
    int test = rand(), dir = rand() % 2 + 1;
    if (test % 50 == 25 && dir == direction) return seed;
  }
}

}  // namespace

class BirdTest : public SceneTest {
 protected:
  void draw_bird_into_reference(const BIRD& b) {
    const char* const* rows = b.direction == 1 ? right_rows : left_rows;
    for (int k = 0; k < 3; k++)
      for (int i = 0; i < 6; i++) expect_cell(b.x + i, b.y + k, rows[k][i], rgb(200, 200, 0), rgb(50, 50, 0));
  }
  // The landscape with the given birds on it, drawn independently of the scene.
  void expect_frame_with(std::initializer_list<BIRD> list) {
    // draw_background() takes no target and draws into the global buffer, so buffer is swapped for
    // the call and restored before the test draws its own picture.
    BITMAP* saved = buffer;
    buffer = reference;
    draw_background();
    buffer = saved;
    for (const BIRD& b : list) draw_bird_into_reference(b);
  }
};

TEST_F(BirdTest, EachStepTestsOneRandAndASpawnTakesTwoMore) {
  bool saw_spawn[3] = {false, false, false}, saw_quiet = false;
  for (unsigned seed = 1; seed < 400; seed++) {
    srand(seed);
    int r1 = rand(), r2 = rand(), r3 = rand(), r4 = rand();
    // Seeding again rewinds the sequence, so do_logic() meets the four numbers just read.
    // reset_scene() must not draw any itself, or r1 would no longer be the spawn test.
    srand(seed);
    reset_scene();
    do_logic();
    if (r1 % 50 == 25) {
      int dir = r2 % 2 + 1;
      ASSERT_EQ(birds.size(), 1u) << "seed " << seed;
      EXPECT_EQ(birds[0].direction, dir);
      EXPECT_EQ(birds[0].y, r3 % 60);
      // The new bird is advanced within the same step: -10 becomes -9 flying right, and 90 becomes
      // 89 flying left.
      EXPECT_EQ(birds[0].x, dir == 1 ? -9 : 89) << "moved in its spawn step";
      EXPECT_FALSE(birds[0].dead);
      EXPECT_EQ(rand(), r4) << "a spawn draws exactly three numbers";
      saw_spawn[dir] = true;
    } else {
      EXPECT_TRUE(birds.empty()) << "seed " << seed;
      EXPECT_EQ(rand(), r2) << "a quiet step draws one number";
      saw_quiet = true;
    }
  }
  // Without this the loop could pass even if no seed had reached one of the branches. Slot 0 stays
  // unused because a spawn's direction is 1 or 2.
  EXPECT_TRUE(saw_spawn[1] && saw_spawn[2] && saw_quiet);
}

TEST_F(BirdTest, StartColumnsAreMinus10FlyingRightAnd90OtherwiseAndTheyMoveOnePerStep) {
  const int directions[] = {1, 2, 0, 7};
  for (int d : directions) {
    BIRD b;
    init_bird(&b, d);
    EXPECT_EQ(b.x, d == 1 ? -10 : 90) << "direction " << d;
    EXPECT_EQ(b.direction, d);
    EXPECT_GE(b.y, 0);
    EXPECT_LT(b.y, 60);
    birds = {b};
    advance_birds();
    advance_birds();
    ASSERT_EQ(birds.size(), 1u);
    EXPECT_EQ(birds[0].x, d == 1 ? -8 : 88) << "direction " << d;
  }
}

TEST_F(BirdTest, ARightFlyerFirstShowsAfterItsFifthMoveAndALeftFlyerAfterItsEleventh) {
  srand(spawning_seed(1));
  do_logic();
  // The spawn step already made the first move, to -9. Four more reach -5, where the last of the
  // six columns, -5 + 5, is column 0.
  for (int i = 0; i < 4; i++) advance_birds();
  EXPECT_EQ(birds[0].x, -5);
  reset_scene();
  srand(spawning_seed(2));
  do_logic();
  // From 89 after the spawn step, ten more moves reach 79, the last column of the grid.
  for (int i = 0; i < 10; i++) advance_birds();
  EXPECT_EQ(birds[0].x, 79);
}

TEST_F(BirdTest, BirdIsDrawnWhereverAnyOfItsColumnsIsOnTheGrid) {
  // Right at the edges: columns -5 and 79 show, -6 and 80 show nothing.
  const int xs[] = {-6, -5, 0, 40, 79, 80};
  for (int x : xs) {
    BIRD b{x, 30, 1, false};
    expect_frame_with({b});
    draw_background();
    birds = {b};
    draw_birds();
    EXPECT_EQ(headless::differing_pixels(buffer, reference), 0) << "bird at column " << x;
  }
  // The loop above would also pass if neither picture showed the bird, so this compares with an
  // empty landscape to prove that something is visible at -5.
  BIRD at_minus5{-5, 30, 1, false};
  expect_frame_with({});
  draw_background();
  draw_bird(at_minus5);
  EXPECT_GT(headless::differing_pixels(buffer, reference), 0) << "its last column shows at column 0";
}

TEST_F(BirdTest, BirdsAtTheBottomRowOrRightColumnAreClipped) {
  // Only row 59 of the low bird's rows 59 to 61 is on the grid, and only columns 78 and 79 of the
  // right one's 78 to 83.
  BIRD low{10, 59, 2, false}, right{78, 20, 1, false};
  draw_background();
  draw_bird(low);
  draw_bird(right);
  expect_frame_with({low, right});  // the reference clips the same way
  EXPECT_EQ(headless::differing_pixels(buffer, reference), 0);
  // Nothing wrapped into column 0 of the next row.
  EXPECT_EQ(headless::pixel(buffer, 0, 21 * 8), (headless::Rgb{0, 0, 80}));
  EXPECT_EQ(headless::pixel(buffer, 8 * 78, 8 * 21), (headless::Rgb{50, 50, 0}));
}

TEST_F(BirdTest, ABirdOfAnyDirectionBut1IsDrawnFlyingLeft) {
  const int directions[] = {0, 7, -1};
  for (int d : directions) {
    BIRD b{40, 30, d, false};
    draw_background();
    draw_bird(b);
    expect_frame_with({BIRD{40, 30, 2, false}});
    EXPECT_EQ(headless::differing_pixels(buffer, reference), 0) << "direction " << d;
  }
}

TEST_F(BirdTest, LaterBirdCoversAnEarlierOneInItsWhole6x3Block) {
  BIRD first{10, 10, 1, false}, second{12, 11, 2, false};
  birds = {first, second};
  draw_background();
  draw_birds();
  expect_frame_with({first, second});
  EXPECT_EQ(headless::differing_pixels(buffer, reference), 0);
  // The overlap shows the second bird's blank cells, not the first's glyphs.
  BITMAP* alone = create_bitmap(640, 480);
  // expect_frame_with() draws into whatever reference points to, so it is aimed at the extra
  // bitmap for one call and then put back.
  BITMAP* saved = reference;
  reference = alone;
  expect_frame_with({second});
  reference = saved;
  // The first bird covers columns 10 to 15 and rows 10 to 12, the second columns 12 to 17 and rows
  // 11 to 13. They share columns 12 to 15 and rows 11 and 12.
  for (int y = 8 * 11; y < 8 * 13; y++)
    for (int x = 8 * 12; x < 8 * 16; x++)
      ASSERT_EQ(getpixel(buffer, x, y), getpixel(alone, x, y)) << "pixel (" << x << ", " << y << ")";
  destroy_bitmap(alone);
}

TEST_F(BirdTest, DeadBirdsAreMovedButNotDrawn) {
  birds = {BIRD{20, 20, 1, true}};
  draw_background();
  draw_birds();
  expect_frame_with({});
  EXPECT_EQ(headless::differing_pixels(buffer, reference), 0);
  advance_birds();
  EXPECT_EQ(birds[0].x, 21);
}

TEST_F(BirdTest, BirdsThatHaveLeftTheGridAreDroppedAndTheRestKeepTheirOrder) {
  // Each bird has its own y, which serves as its identity in the checks after the move.
  birds = {
      BIRD{79, 1, 1, false},   // becomes 80: gone
      BIRD{-10, 2, 1, false},  // just spawned: kept
      BIRD{-4, 3, 2, false},   // becomes -5: still shows its last column
      BIRD{78, 4, 1, false},   // becomes 79: kept
      BIRD{-5, 5, 2, false},   // becomes -6: gone
      BIRD{90, 6, 2, false},   // just spawned: kept
  };
  advance_birds();
  ASSERT_EQ(birds.size(), 4u);
  EXPECT_EQ(birds[0].y, 2);
  EXPECT_EQ(birds[1].y, 3);
  EXPECT_EQ(birds[2].y, 4);
  EXPECT_EQ(birds[3].y, 6);
}

TEST_F(BirdTest, BirdsStayBoundedOverALongRun) {
  srand(12345);
  size_t most = 0;
  // At forty steps a second this is an hour of play. With a spawn in about one step of 50 and
  // lives of at most 100 steps, about two birds are alive on average.
  for (int step = 0; step < 144000; step++) {
    do_logic();
    most = std::max(most, birds.size());
  }
  // A bird lives at most 100 steps (spawn to far edge), so a few at a time.
  EXPECT_LT(most, 20u);
  for (const BIRD& b : birds) {
    // Every bird left has moved at least once, so the start columns -10 and 90 cannot appear here.
    EXPECT_GE(b.x, b.direction == 1 ? -9 : -5);
    EXPECT_LE(b.x, b.direction == 1 ? 79 : 89);
  }
}

// The mouse position in pixels and the cell expected at the centre, which is each coordinate
// divided by 8 and rounded down: (100, 37) gives (12, 4).
struct CrosshairCase {
  int mx, my;
  int cx, cy;
};

TEST_F(SceneTest, CrosshairIsCentredOnTheMouseCellInRed) {
  const CrosshairCase cases[] = {{320, 240, 40, 30}, {7, 7, 0, 0}, {100, 37, 12, 4}, {639, 479, 79, 59}};
  for (const CrosshairCase& c : cases) {
    clear_to_color(buffer, rgb(0, 0, 0));
    clear_to_color(reference, rgb(0, 0, 0));
    mouse_x = c.mx;
    mouse_y = c.my;
    draw_crosshair();
    int red = rgb(255, 0, 0);
    expect_cell(c.cx, c.cy - 1, '|', red, -1);
    expect_cell(c.cx - 1, c.cy, '-', red, -1);
    expect_cell(c.cx, c.cy, ':', red, -1);
    expect_cell(c.cx + 1, c.cy, '-', red, -1);
    expect_cell(c.cx, c.cy + 1, '|', red, -1);
    EXPECT_EQ(headless::differing_pixels(buffer, reference), 0) << "mouse at " << c.mx << ", " << c.my;
    EXPECT_EQ(fg, red);
    EXPECT_EQ(bg, -1);
  }
}

TEST_F(SceneTest, CrosshairAtTheTopLeftShowsOnlyItsThreeCellsOnTheGrid) {
  clear_to_color(buffer, rgb(0, 0, 0));
  clear_to_color(reference, rgb(0, 0, 0));
  mouse_x = 0;
  mouse_y = 0;
  draw_crosshair();
  int red = rgb(255, 0, 0);
  expect_cell(0, 0, ':', red, -1);
  expect_cell(1, 0, '-', red, -1);
  expect_cell(0, 1, '|', red, -1);
  EXPECT_EQ(headless::differing_pixels(buffer, reference), 0);
}

TEST_F(SceneTest, FrameIsLandscapeThenBirdsThenCrosshairCopiedToTheScreen) {
  // The bird covers columns 38 to 43 and rows 29 to 31, and the crosshair is centred on (40, 30),
  // so the two overlap and a wrong drawing order would show.
  birds = {BIRD{38, 29, 1, false}};
  mouse_x = 320;
  mouse_y = 240;
  clear_to_color(screen, rgb(255, 0, 255));
  draw();
  BITMAP* saved = buffer;
  buffer = reference;
  draw_background();
  draw_bird(birds[0]);
  draw_crosshair();
  buffer = saved;
  EXPECT_EQ(headless::differing_pixels(screen, reference), 0);
}

TEST_F(SceneTest, OnlyEscEndsTheScene) {
  key[KEY_SPACE] = 1;
  key[KEY_ENTER] = 1;
  do_input();
  EXPECT_TRUE(running);
  key[KEY_SPACE] = 0;
  key[KEY_ENTER] = 0;
  key[KEY_ESC] = 1;
  do_input();
  EXPECT_FALSE(running);
}

TEST_F(SceneTest, TheFirstFrameIsShownBeforeAnyTick) {
  key[KEY_ESC] = 1;  // read by the first step, which needs a tick
  clear_to_color(screen, rgb(255, 0, 255));
  bool drawn_before_tick = false;
  std::thread timer([&] {
    // This thread is the only source of ticks: none comes until the frame is
    // seen (the last pixel the copy writes) or a generous time has passed.
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!drawn_before_tick && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      // The screen was filled with another colour, so light green in its last pixel means the
      // landscape has been copied there.
      drawn_before_tick = headless::pixel(screen, 639, 479) == (headless::Rgb{0, 200, 0});
    }
    sC_int();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sC_int();  // the one the loop waits for after ESC
  });
  main_loop();
  // The flag is written by the timer thread; joining first makes it sound to read below.
  timer.join();
  EXPECT_TRUE(drawn_before_tick);
  EXPECT_FALSE(running);
}

TEST_F(SceneTest, EscWithTicksPendingRunsTheBatchDrawsOnceMoreAndWaitsForTheNextTick) {
  srand(1);
  birds = {BIRD{0, 10, 1, false}};
  key[KEY_ESC] = 1;
  // Three steps are already due when the loop starts, enough to move the bird from column 0 to 3.
  sC = 3;
  clear_to_color(screen, rgb(255, 0, 255));
  auto t0 = std::chrono::steady_clock::now();
  std::thread timer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    sC_int();
  });
  main_loop();
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  timer.join();
  EXPECT_FALSE(running);
  EXPECT_EQ(birds.front().x, 3) << "all three pending steps ran";
  // The batch uses up the three pending ticks, and the timer's single call then raises the count
  // from 0 to 1.
  EXPECT_EQ(sC, 1) << "the loop ended on the next tick without running it";
  EXPECT_GE(waited, 0.14) << "it waited for the next tick before ending";
  // The one frame after ESC shows the bird where the batch left it.
  BITMAP* saved = buffer;
  buffer = reference;
  draw_background();
  // The seeded steps may have spawned further birds, so the whole list is drawn, not just the one
  // placed above.
  for (const BIRD& b : birds) draw_bird(b);
  draw_crosshair();
  buffer = saved;
  EXPECT_EQ(headless::differing_pixels(screen, reference), 0);
}
