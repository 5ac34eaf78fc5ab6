// flocksight as a person sees it: a real window on a private X display.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "glyphs.h"
#include "timing.h"
#include "xsession.h"

using xsession::Image;
using xsession::Rgb;
using xsession::Session;

namespace {

const Rgb white{255, 255, 255}, sky{0, 0, 80}, red{255, 0, 0}, olive{50, 50, 0}, yellow{200, 200, 0};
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

// A whole bird on the grid: the column of its middle row's first cell, and
// whether it flies right (its middle row "=( )O>") or left ("<O( )=").
struct Bird {
  int row, col;
  bool right;
};

std::vector<Bird> whole_birds(const Image& img) {
  std::vector<Bird> birds;
  for (int row = 1; row < 59; row++)
    for (int col = 0; col + 6 <= 80; col++) {
      if (olive_pixels(img, col, row) < 32 || olive_pixels(img, col + 3, row) < 32) continue;
      for (bool right : {true, false}) {
        const char* middle = right ? "=( )O>" : "<O( )=";
        const char* top = right ? " (\\   " : "   /) ";
        if (xsession::text_at(img, 8 * col, 8 * row, middle, yellow, olive) &&
            xsession::text_at(img, 8 * col, 8 * row - 8, top, yellow, olive))
          birds.push_back({row, col, right});
      }
    }
  return birds;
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

// The logic rate against the wall clock: a bird moves one cell a step.
TEST(FlocksightRate, BirdsMoveOneCellAStepAtFortyStepsASecond) {
  auto measure = []() -> std::optional<double> {
    Session s;
    s.start(PROGRAM);
    wait_for_first_frame(s);
    s.move_mouse(4, 476);  // the crosshair out of the birds' way
    // One track per bird: a bird keeps its row and direction, and a later bird
    // on the same row starts behind where the last one was.
    std::map<std::pair<int, bool>, std::pair<int, int>> last;  // (row, right) -> (track, cells flown)
    int tracks = 0;
    xsession::RateFit fit = xsession::sample_rate(s, 25, [&](const xsession::TimedImage& ti, xsession::RateFit& f) {
      for (const Bird& b : whole_birds(ti.img)) {
        int flown = b.right ? b.col : 79 - b.col;
        auto key = std::make_pair(b.row, b.right);
        auto it = last.find(key);
        if (it == last.end() || flown < it->second.second)
          it = last.insert_or_assign(key, std::make_pair(tracks++, flown)).first;
        it->second.second = flown;
        f.add(it->second.first, ti.t, flown);
      }
      return f.span() < 6;
    });
    EXPECT_EQ(s.hold_until_exit("Escape").str(), "exit status 0");
    return fit.slope_over(6, "flocksight birds");
  };
  EXPECT_TRUE(xsession::rate_holds("flocksight steps/s", 40, xsession::rate_tolerance, -1, measure));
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
