// The pacing of one picture: ENTER in each build, ESC held, ticks dropped
// at the end, the two timer callbacks, and the colour-component helpers.
#include <atomic>
#include <chrono>
#include <thread>
#include <tuple>
#include <vector>

#include "fixture.h"

using pictures::Rgb8;
using Clock = std::chrono::steady_clock;

namespace {

// Shows the pictures as main does, one play_game per path.
void play_all(const std::vector<std::string>& paths) {
  for (std::string p : paths) {
    over = 0;
    quit = 0;
    play_game(p.data());
  }
}

}  // namespace

TEST_F(ViewerTest, EnterInTheFullBuildWaitsForItsRelease) {
  key[KEY_ENTER] = 1;
  std::thread release([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    key[KEY_ENTER] = 0;
  });
  auto t0 = Clock::now();
  game_update();
  auto waited = Clock::now() - t0;
  release.join();
  EXPECT_EQ(over, 1);
  EXPECT_GE(waited, std::chrono::milliseconds(150));
}

TEST_F(ViewerTest, EnterInTheVariantEndsThePictureAtOnce) {
  variant_build = true;
  key[KEY_ENTER] = 1;
  game_update();  // would spin for ever if it waited for the release
  EXPECT_EQ(over, 1);
  over = 0;
  key[KEY_ENTER] = 0;
  game_update();
  EXPECT_EQ(over, 0);
}

TEST_F(ViewerTest, EnterHeldInTheVariantEndsEveryPictureAfterOneFrame) {
  variant_build = true;
  std::string a = folder.write("a.bmp", pictures::bmp(2, 2, [](int, int) { return Rgb8{255, 0, 0}; }));
  std::string b = folder.write("b.bmp", pictures::bmp(2, 2, [](int, int) { return Rgb8{0, 0, 255}; }));
  key[KEY_ENTER] = 1;
  {
    headless::Ticker ticker(timer1, std::chrono::milliseconds(2));
    ::testing::internal::CaptureStdout();
    play_all({a, b, a});
    ::testing::internal::GetCapturedStdout();
  }
  // Each picture ran to its first update; the frames drawn while waiting
  // for it leave the last picture on the screen.
  EXPECT_GE(draw_ticks.load(), 3);
  EXPECT_EQ(headless::pixel(screen, 1, 1), (headless::Rgb{255, 0, 0}));
  EXPECT_EQ(over, 1);
}

TEST_F(ViewerTest, EscHeldLoadsEveryPictureButDrawsNone) {
  std::string good = folder.write("g.bmp", pictures::bmp(3, 3, [](int, int) { return Rgb8{255, 255, 255}; }));
  std::string other = folder.write("h.bmp", pictures::bmp(5, 1, [](int, int) { return Rgb8{0, 0, 200}; }));
  key[KEY_ESC] = 1;
  system_time = 7;
  ::testing::internal::CaptureStdout();
  play_all({good, folder.file("missing.bmp"), other});
  std::string boxes = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(boxes, "Could not open " + folder.file("missing.bmp"));
  EXPECT_EQ(draw_ticks.load(), 0);
  EXPECT_EQ(system_time.load(), 0) << "pending ticks are dropped";
  BITMAP* black = create_bitmap(640, 480);
  clear_to_color(black, 0);
  EXPECT_EQ(headless::differing_pixels(screen, black), 0);
  destroy_bitmap(black);
  // The last picture was still loaded and converted.
  EXPECT_EQ(txt[4][0].color, makecol(0, 0, 200));
  EXPECT_EQ(txt[0][1].ch, ' ');
  EXPECT_EQ(pictures_skipped, 1);
}

TEST_F(ViewerTest, TicksPendingWhenEnterEndsAPictureAreDropped) {
  variant_build = true;
  std::string p = folder.write("p.bmp", pictures::bmp(1, 1, [](int, int) { return Rgb8{9, 9, 9}; }));
  key[KEY_ENTER] = 1;
  system_time = 5;
  play_all({p});
  // One update ends the picture, the frame of that pass is still drawn.
  EXPECT_EQ(over, 1);
  EXPECT_EQ(quit, 1);
  EXPECT_EQ(draw_ticks.load(), 1);
  EXPECT_EQ(system_time.load(), 0);
}

// The callbacks run on Allegro's timer thread while the main thread works
// the same counters: timer1 adds exactly one, from wherever the count is,
// and frametimer hands the frames over and restarts the count in one step,
// so that no frame drawn meanwhile is lost or counted twice.
TEST_F(ViewerTest, TimerCallbacksCountTicksAndFrames) {
  system_time = -3;
  timer1();
  EXPECT_EQ(system_time.load(), -2);
  system_time = 41;
  timer1();
  EXPECT_EQ(system_time.load(), 42);

  const int ticks = 200000;
  system_time = 0;
  std::thread timer([] {
    for (int i = 0; i < ticks; i++) timer1();
  });
  for (int i = 0; i < ticks; i++) system_time--;  // the updates worked off
  timer.join();
  EXPECT_EQ(system_time.load(), 0);

  draw_ticks = 42;
  frametimer();
  EXPECT_EQ(framerate.load(), 42);
  EXPECT_EQ(draw_ticks.load(), 0);

  const int frames = 300000;
  std::atomic<bool> done{false};
  long long handed_over = 0;
  std::thread drawer([&] {
    for (int i = 0; i < frames; i++) draw_ticks++;
    done = true;
  });
  while (!done) {
    frametimer();
    handed_over += framerate.load();
  }
  drawer.join();
  frametimer();
  handed_over += framerate.load();
  EXPECT_EQ(handed_over, frames);
}

TEST_F(ViewerTest, ColourComponentsTruncateTowardsZeroAndKeepTheSign) {
  const std::vector<std::tuple<int, int, int, int>> cases = {
      {0, 0, 0, 0},
      {0x123456, 0x12, 0x34, 0x56},
      {0xFFFFFF, 255, 255, 255},
      {0x7F00FF01, 0, 255, 1},
      {-1, 0, 0, -1},
      {-65536, -1, 0, 0},
      {-0x123456, -18, -52, -86},
  };
  for (const auto& [c, r, g, b] : cases) {
    EXPECT_EQ(red(c), r) << c;
    EXPECT_EQ(green(c), g) << c;
    EXPECT_EQ(blue(c), b) << c;
  }
}
