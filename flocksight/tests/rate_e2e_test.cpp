// flocksight's logic rate against the wall clock: a bird moves one cell a step.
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

const Rgb red{255, 0, 0}, yellow{200, 200, 0}, olive{50, 50, 0};

// A whole bird on the grid: the column of its middle row's first cell, and
// whether it flies right (its middle row "=( )O>") or left ("<O( )=").
struct Bird {
  int row, col;
  bool right;
};

// Whether the cell's pixels are mostly the birds' olive background.
bool olive_cell(const Image& img, int col, int row) {
  int n = 0;
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) n += img.at(8 * col + x, 8 * row + y) == olive;
  return n >= 32;
}

std::vector<Bird> whole_birds(const Image& img) {
  std::vector<Bird> birds;
  for (int row = 1; row < 59; row++)
    for (int col = 0; col + 6 <= 80; col++) {
      if (!olive_cell(img, col, row) || !olive_cell(img, col + 3, row)) continue;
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

}  // namespace

TEST(FlocksightRate, BirdsMoveOneCellAStepAtFortyStepsASecond) {
  auto measure = []() -> std::optional<double> {
    Session s;
    s.start(PROGRAM);
    s.wait_for_window();
    s.wait_for([](const Image& i) { return xsession::text_at(i, 320, 240, ":", red); }, 15,
               "the crosshair on the centre cell");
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
    s.tap("Escape");
    EXPECT_EQ(s.wait_exit().str(), "exit status 0");
    return fit.slope_over(6, "flocksight birds");
  };
  EXPECT_TRUE(xsession::rate_holds("flocksight steps/s", 40, xsession::rate_tolerance, -1, measure));
}
