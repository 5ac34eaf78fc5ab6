// The viewer's update rate against the wall clock. In the variant build ENTER
// held ends each picture at its first update, so the pictures change with
// the updates, 60 a second. Each picture is one pixel whose colour names it,
// and the top-left cell is read about once a millisecond.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pictures.h"
#include "timing.h"
#include "xsession.h"

using xsession::Image;
using xsession::Rgb;
using xsession::Session;

namespace {

const int count = 1200;  // twenty seconds of pictures, for a busy machine

pictures::Rgb8 colour_of(int k) { return {255, k % 256, 64 + k / 256}; }

// The number of the picture whose pixel the glyph of cell (0, 0) shows.
std::optional<int> picture_shown(const Image& img) {
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) {
      Rgb c = img.at(x, y);
      if (c.r == 255 && c.b >= 64) return c.g + 256 * (c.b - 64);
    }
  return std::nullopt;
}

}  // namespace

TEST(GlyphviewRate, EnterHeldEndsAPictureOnEachUpdateAtSixtyUpdatesASecond) {
  pictures::Folder folder;
  std::vector<std::string> paths;
  for (int k = 0; k < count; k++) {
    pictures::Rgb8 c = colour_of(k);
    paths.push_back(folder.write(std::to_string(k) + ".bmp", pictures::bmp(1, 1, [c](int, int) { return c; })));
  }
  auto measure = [&]() -> std::optional<double> {
    Session s;
    s.start(PROGRAM, paths);
    s.wait_for_window(30);
    // Without a sound card the first sound start fails with two boxes.
    if (access("/dev/snd", F_OK) != 0 && access("/dev/dsp", F_OK) != 0)
      for (int box = 0; box < 2; box++) {
        s.wait_for_message(30);
        s.dismiss_message();
      }
    s.wait_for([](const Image& i) { return picture_shown(i) == 0; }, 15, "the first picture");
    s.key_down("Return");
    // A picture whose loading and first frame outlast a tick passes a tick
    // over, so the pictures are not simply counted. Instead each change of
    // picture is timed, and each run of changes a tick apart (the next
    // picture after less than one and a half ticks) is one track of the fit.
    // The window shows what the program drew about every 10 ms, which blurs
    // the moments of the changes.
    xsession::Probe probe(s);
    xsession::RateFit fit;
    std::vector<std::pair<double, int>> run;  // the changes of the current run
    // Only runs of four changes or more go into the fit: the shorter a run,
    // the more the moments at which its pictures show blur its slope.
    auto end_run = [&] {
      if (run.size() >= 4)
        for (auto [t, k] : run) fit.add(run.front().second, t, k);
      run.clear();
    };
    int shown = 0;
    double before = xsession::clock_now(), end = before + 25;
    // Done with four seconds of runs, or a second before the last picture.
    while (before < end && shown < count - 60 && fit.span() < 4) {
      Image cell = probe.grab(0, 0, 8, 8);
      double after = xsession::clock_now();
      std::optional<int> k = picture_shown(cell);
      if (k && *k != shown) {
        double t = (before + after) / 2;
        if (*k != shown + 1 || run.empty() || t - run.back().first > 1.5 / 60 || after - before > 0.002) end_run();
        if (after - before <= 0.002) run.push_back({t, *k});
        shown = *k;
      }
      before = after;
    }
    s.key_up("Return");  // the session stops the program with what is left
    return fit.slope_over(2, "glyphview changes");
  };
  // The viewer drops the ticks still pending when a picture ends, and on a
  // busy machine more pictures outlast a tick and the changes show later and
  // less evenly: what is measured can then fall short of the rate, never pass it.
  EXPECT_TRUE(xsession::rate_holds("glyphview updates/s", 60, xsession::rate_tolerance, 0.05, measure));
}
