// flocksight as a person sees it: a real window on a private X display.
#include <gtest/gtest.h>

#include <algorithm>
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
  const auto t0 = Clock::now();
  auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - t0).count(); };
  // Each bird is followed over its crossing in many captures, each timed at
  // its middle and kept only when it was quick. Its speed is the median of the
  // speeds between every two sightings, so that a frame that a busy program
  // showed late does not sway it.
  const double quick = 0.06;
  struct Track {
    int row;
    std::vector<std::pair<double, int>> seen;  // seconds, column
  };
  std::vector<Track> tracks;
  std::vector<double> speeds;
  auto finish = [&](const Track& t) {
    if (t.seen.size() < 6 || t.seen.back().first - t.seen.front().first < 0.6) return;
    std::vector<double> v;
    for (size_t i = 0; i < t.seen.size(); i++)
      for (size_t j = i + 1; j < t.seen.size(); j++)
        if (t.seen[j].first - t.seen[i].first >= 0.2)
          v.push_back(std::abs(t.seen[j].second - t.seen[i].second) / (t.seen[j].first - t.seen[i].first));
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    speeds.push_back(v[v.size() / 2]);
  };
  while (speeds.size() < 2 && seconds() < 40) {
    double before = seconds();
    Image img = s.capture();
    double after = seconds(), at = (before + after) / 2;
    if (after - before <= quick) {
      for (const BirdRow& r : whole_bird_rows(img)) {
        auto t = std::find_if(tracks.begin(), tracks.end(), [&](const Track& k) {
          return k.row == r.row && std::abs(k.seen.back().second - r.col) <= 12;
        });
        if (t == tracks.end())
          tracks.push_back({r.row, {{at, r.col}}});
        else
          t->seen.push_back({at, r.col});
      }
    }
    // A bird not seen for a while has left the grid.
    for (auto t = tracks.begin(); t != tracks.end();) {
      if (after - t->seen.back().first > 0.4) {
        finish(*t);
        t = tracks.erase(t);
      } else {
        ++t;
      }
    }
    xsession::pause(0.02);
  }
  ASSERT_FALSE(speeds.empty()) << "no bird seen crossing in 40 s";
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
