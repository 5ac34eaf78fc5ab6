// flocksight as a person sees it: a real window on a private X display.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "glyphs.h"
#include "xsession.h"

using xsession::Image;
using xsession::Rgb;
using xsession::Session;

namespace {

const Rgb white{255, 255, 255}, sky{0, 0, 80}, red{255, 0, 0}, olive{50, 50, 0};
const Rgb upper_ground{0, 150, 0}, lower_ground{0, 200, 0};

int olive_pixels(const Image& img, int col, int row) {
  int n = 0;
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++)
      if (img.at(8 * col + x, 8 * row + y) == olive) n++;
  return n;
}

// A cell covered by a bird shows the bird's olive background.
bool bird_on(const Image& img, int col, int row) { return olive_pixels(img, col, row) > 0; }

// The landscape cell (col, row) shows `c`, unless a bird or the crosshair covers it.
bool landscape_cell(const Image& img, int col, int row, char c, Rgb band) {
  return bird_on(img, col, row) ||
         xsession::text_at(img, 8 * col, 8 * row, std::string(1, c), white, band);
}

struct BirdRow {
  int col, row;
};

// Middle rows of whole birds on the grid: runs of exactly six bird cells.
std::vector<BirdRow> whole_bird_rows(const Image& img) {
  std::vector<BirdRow> runs;
  for (int row = 0; row < 60; row++) {
    int start = -1;
    for (int col = 0; col <= 80; col++) {
      bool on = col < 80 && olive_pixels(img, col, row) >= 40;  // blank-free row of cells
      if (on && start < 0) start = col;
      if (!on && start >= 0) {
        if (col - start == 6 && start > 0 && col < 80) runs.push_back({start, row});
        start = -1;
      }
    }
  }
  return runs;
}

// The first frame is up once the crosshair shows on the centre cell, where
// Allegro's mouse starts; from then on the pointer's moves surely reach it.
void wait_for_first_frame(Session& s) {
  s.wait_for_window();
  s.wait_for([](const Image& i) { return xsession::text_at(i, 320, 240, ":", red); }, 15,
             "the crosshair on the centre cell");
}

}  // namespace

TEST(FlocksightWindow, ShowsTheLandscapeAndTheRedCrosshairOnTheMouseCell) {
  Session s;
  s.start(PROGRAM);
  wait_for_first_frame(s);
  Image img = s.point_at(
      100, 200,  // cell (12, 25)
      [](const Image& i) {
        return xsession::text_at(i, 96, 200, ":", red) && xsession::text_at(i, 88, 200, "-", red) &&
               xsession::text_at(i, 104, 200, "-", red) && xsession::text_at(i, 96, 192, "|", red) &&
               xsession::text_at(i, 96, 208, "|", red);
      },
      10, "the crosshair on cell (12, 25)");
  // Landmarks of the sky: a cloud's top, both mountain peaks, the horizon.
  EXPECT_TRUE(landscape_cell(img, 48, 2, '=', sky));
  EXPECT_TRUE(landscape_cell(img, 50, 2, '=', sky));
  EXPECT_TRUE(landscape_cell(img, 17, 10, '/', sky));
  EXPECT_TRUE(landscape_cell(img, 18, 10, '\\', sky));
  EXPECT_TRUE(landscape_cell(img, 7, 14, '/', sky));
  EXPECT_TRUE(landscape_cell(img, 0, 21, '/', sky));
  EXPECT_TRUE(landscape_cell(img, 30, 5, ' ', sky));
  for (int col = 0; col < 80; col++) EXPECT_TRUE(landscape_cell(img, col, 22, '-', sky)) << "horizon column " << col;
  for (int col = 0; col < 80; col += 7) {
    EXPECT_TRUE(landscape_cell(img, col, 23, ' ', upper_ground));
    EXPECT_TRUE(landscape_cell(img, col, 50, ' ', upper_ground));
    EXPECT_TRUE(landscape_cell(img, col, 51, ' ', lower_ground));
    EXPECT_TRUE(landscape_cell(img, col, 59, ' ', lower_ground));
  }
  // The crosshair's corners are transparent: the ground shows through.
  EXPECT_EQ(img.at(88, 192), upper_ground);
  EXPECT_EQ(s.hold_until_exit("Escape").str(), "exit status 0");
}

TEST(FlocksightWindow, BirdsCrossAtFortyCellsASecond) {
  Session s;
  s.start(PROGRAM);
  wait_for_first_frame(s);
  s.move_mouse(4, 476);  // keep the crosshair out of the birds' way
  using Clock = std::chrono::steady_clock;
  // A capture shows the window as it was at some moment while it was taken,
  // so a capture is timed at its middle, and a move counts only when both of
  // its captures were quick enough to time it closely.
  const double quick = 0.06;
  auto timed_capture = [&](Image* img, double* took) {
    auto t0 = Clock::now();
    *img = s.capture();
    auto t1 = Clock::now();
    *took = std::chrono::duration<double>(t1 - t0).count();
    return t0 + (t1 - t0) / 2;
  };
  std::vector<double> speeds;
  int slow = 0;
  auto deadline = Clock::now() + std::chrono::seconds(40);
  while (speeds.size() < 2 && Clock::now() < deadline) {
    Image a, b;
    double took_a, took_b;
    auto t1 = timed_capture(&a, &took_a);
    std::vector<BirdRow> before = whole_bird_rows(a);
    if (before.empty() || took_a > quick) {
      xsession::pause(0.05);
      continue;
    }
    xsession::pause(0.6);
    auto t2 = timed_capture(&b, &took_b);
    if (took_b > quick) {
      slow++;
      continue;
    }
    double dt = std::chrono::duration<double>(t2 - t1).count();
    for (const BirdRow& r : before) {
      for (const BirdRow& q : whole_bird_rows(b)) {
        int moved = std::abs(q.col - r.col);
        if (q.row == r.row && moved >= 10 && moved <= 30) speeds.push_back(moved / dt);
      }
    }
  }
  ASSERT_FALSE(speeds.empty()) << "no bird seen crossing in 40 s (" << slow << " moves too slow to time)";
  for (double v : speeds) {
    EXPECT_GT(v, 30.0);
    EXPECT_LT(v, 50.0);
  }
  EXPECT_EQ(s.hold_until_exit("Escape").str(), "exit status 0");
}

TEST(FlocksightWindow, OtherKeysAndMouseButtonsDoNotEndTheScene) {
  Session s;
  s.start(PROGRAM);
  s.wait_for_window();
  s.tap("space");
  s.tap("Return");
  s.click(1);
  xsession::pause(0.5);
  EXPECT_TRUE(s.running());
  EXPECT_EQ(s.hold_until_exit("Escape").str(), "exit status 0");
}

TEST(FlocksightStart, WithoutADisplayItExitsWithStatus1AndSaysWhy) {
  std::string out, err;
  xsession::ExitStatus st = xsession::run_without_display(PROGRAM, {}, 20, &out, &err);
  EXPECT_EQ(st.str(), "exit status 1");
  EXPECT_NE(err.find("flocksight: cannot start Allegro"), std::string::npos) << err;
}
