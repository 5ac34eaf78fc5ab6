/*
 * Checks what a frame puts on the buffer and the screen, pixel by pixel, and how long it lasts.
 * The expected picture is drawn glyph by glyph into `reference`, in the order draw() should use,
 * and then compared. Tests that reach pace() run a ticker on update_timer, because that wait
 * returns only once `timer` has moved on by 20.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include "fixture.h"

namespace {

void glyph(BITMAP* bmp, const char* text, int x, int y, int r, int g, int b) {
  textout_ex(bmp, font, text, x, y, makecol(r, g, b), -1);
}

bool all_black(BITMAP* bmp) {
  for (int y = 0; y < bmp->h; y++)
    for (int x = 0; x < bmp->w; x++)
      if (!(headless::pixel(bmp, x, y) == headless::Rgb{0, 0, 0})) return false;
  return true;
}

// Every pixel that `text` sets at (x, y) has colour c in bmp.
bool shows_text(BITMAP* bmp, const char* text, int x, int y, headless::Rgb c) {
  // White text on black turns the mask into a map of the glyphs' set pixels, whatever colour c is;
  // pixels outside them are not compared.
  BITMAP* mask = create_bitmap(bmp->w, bmp->h);
  clear_to_color(mask, makecol(0, 0, 0));
  glyph(mask, text, x, y, 255, 255, 255);
  bool ok = true;
  for (int py = 0; py < bmp->h; py++)
    for (int px = 0; px < bmp->w; px++)
      if (headless::pixel(mask, px, py).r == 255 && !(headless::pixel(bmp, px, py) == c)) ok = false;
  destroy_bitmap(mask);
  return ok;
}

}  // namespace

class FrameTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Made after the base set-up, which starts Allegro at 32 bits, and destroyed before the base
    // tear-down.
    reference = create_bitmap(640, 480);
    clear_to_color(reference, makecol(0, 0, 0));
  }
  void TearDown() override {
    destroy_bitmap(reference);
    GameTest::TearDown();
  }
  // The fixed scenery: 58 ground glyphs 11 px apart and two walls of 32.
  void scenery() {
    for (int k = 0; k < 58; k++) glyph(reference, "_", 11 * k, 460, 255, 255, 255);
    for (int k = 0; k < 32; k++) {
      glyph(reference, "|", 5, 15 * k, 255, 255, 255);
      glyph(reference, "|", 633, 15 * k, 255, 255, 255);
    }
  }
  BITMAP* reference = nullptr;
};

TEST_F(FrameTest, DrawsPlayerGroundWallsShotsAndEnemiesInThatOrderAndCopiesToTheScreen) {
  // A shot and an enemy on the player, an enemy on a shot, the player on the ground row.
  player = {100, 456, 0, 0};
  star = {{100, 456, 0, 0}, {400, 100, 0, 0}};
  enemy = {{104, 456, 0, 0}, {402, 101, 0, 0}, {630, 30, 0, 0}};
  draw();
  // Later glyphs cover earlier ones, so this order matters: the "&" at y 456 reaches down to 463
  // and into the ground row, whose "_" must lie over it.
  glyph(reference, "&", 100, 456, 0, 255, 0);
  scenery();
  glyph(reference, "*", 100, 456, 255, 255, 255);
  glyph(reference, "*", 400, 100, 255, 255, 255);
  glyph(reference, "#", 104, 456, 255, 0, 0);
  glyph(reference, "#", 402, 101, 255, 0, 0);
  glyph(reference, "#", 630, 30, 255, 0, 0);
  EXPECT_EQ(headless::differing_pixels(buffer, reference), 0);
  EXPECT_EQ(headless::differing_pixels(screen, reference), 0);
  // Landmarks independent of the reference: the last ground glyph and the right wall.
  EXPECT_EQ(headless::pixel(buffer, 11 * 57 + 3, 467), (headless::Rgb{255, 255, 255}));
  EXPECT_EQ(headless::pixel(buffer, 11 * 57 + 8, 467), (headless::Rgb{0, 0, 0}));
}

TEST_F(FrameTest, AFrameCopiesTheBufferThenClearsItAndLastsAtLeast20Ms) {
  headless::Ticker ticker(update_timer, std::chrono::milliseconds(1));
  player = {320, 458, 0, 0};
  loop_num = 1;  // no spawn
  run_frame();
  glyph(reference, "&", 320, 458, 0, 255, 0);
  scenery();
  EXPECT_EQ(headless::differing_pixels(screen, reference), 0);
  EXPECT_TRUE(all_black(buffer)) << "cleared after the copy";
  // logic() stored start_time at the head of the frame, so the difference covers drawing and
  // pacing together.
  EXPECT_GE(timer - start_time, 20);
  EXPECT_EQ(loop_num, 2);
}

TEST_F(FrameTest, PacingHoldsWithTheTimerPast2To31Ms) {
  // The second start lies 3 below 2^32, so the 20 ms wait crosses that boundary; a count cut to 32
  // bits would go wrong here.
  const int64_t starts[] = {(int64_t(1) << 31) + 5, (int64_t(1) << 32) - 3, int64_t(1) << 40};
  for (int64_t t : starts) {
    timer = t;
    logic();
    EXPECT_EQ(start_time, t);
    // Started only after logic(), so that start_time can be compared with t exactly.
    headless::Ticker ticker(update_timer, std::chrono::milliseconds(1));
    pace();
    EXPECT_GE(timer - t, 20) << "timer started at " << t;
  }
}

TEST_F(FrameTest, AfterATouchEveryFrameShowsGameOverInRedAndWaitsForEsc) {
  headless::Ticker ticker(update_timer, std::chrono::milliseconds(1));
  loop_num = 1;
  player = {320, 458, 0, 0};
  enemy = {{325, 458, 0, 0}};
  auto t0 = std::chrono::steady_clock::now();
  // run_frame() blocks in game_over_wait() until ESC is down, so the key has to come from another
  // thread.
  std::thread esc([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    key[KEY_ESC] = 1;
  });
  run_frame();
  auto waited = std::chrono::steady_clock::now() - t0;
  esc.join();
  EXPECT_TRUE(game_over);
  EXPECT_GE(waited, std::chrono::milliseconds(140)) << "returned before ESC was down";
  glyph(reference, "&", 320, 458, 0, 255, 0);
  scenery();
  // The enemy steers from 325 to 324 before it is drawn, 4 px from the player and so within the
  // touch range of 10.
  glyph(reference, "#", 324, 458, 255, 0, 0);
  // Nine glyphs of 8 px make 72, and half of that left of 320 gives 284. The text goes straight to
  // the screen, so only the screen is compared.
  glyph(reference, "Game Over", 284, 240, 255, 0, 0);
  EXPECT_EQ(headless::differing_pixels(screen, reference), 0);

  // With ESC still down, the next frame is the last and does not wait.
  clear_to_color(screen, makecol(0, 0, 0));
  run_frame();
  EXPECT_TRUE(end_game);
  EXPECT_TRUE(shows_text(screen, "Game Over", 284, 240, {255, 0, 0})) << "drawn again";
}
