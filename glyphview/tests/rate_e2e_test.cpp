// The viewer's updates pace its pictures. In the variant build ENTER held ends
// each picture at its first update; the update works off a tick of the 60 a
// second timer, and a picture's end drops the ticks still pending. So while
// ENTER is held no two pictures end on one tick: the pictures ended in a
// window are at most the ticks in it, however long each load takes. (The
// timer's rate itself is pinned by the conduct tests.)
//
// The spy records each call of the update timer and each picture's load: every
// picture is loaded by a child process of the viewer, which the spy sees too,
// and whose first call (set_color_depth) comes after the previous picture
// ended. The picture after picture i begins loading only once i has ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "pictures.h"
#include "spy.h"
#include "viewer_start.h"
#include "xsession.h"

using xsession::Call;
using xsession::Session;
using xsession::Spy;

namespace {

const int count = 1200;  // twenty seconds of pictures, for a busy machine
const int update_timer = 0;  // the first timer callback the viewer installs

}  // namespace

TEST(GlyphviewRate, EnterHeldEndsNoMorePicturesThanUpdatesAndKeepsEndingThem) {
  pictures::Folder folder;
  std::vector<std::string> paths;
  for (int k = 0; k < count; k++) {
    pictures::Rgb8 c{255, k % 256, 64 + k / 256};
    paths.push_back(folder.write(std::to_string(k) + ".bmp", pictures::bmp(1, 1, [c](int, int) { return c; })));
  }
  Spy spy({}, Spy::Timers::calls);
  Session s;
  start_viewer(s, PROGRAM, paths, spy.env());
  spy.wait_for(
      [](const std::vector<Call>& all) {
        return std::any_of(all.begin(), all.end(), [&](const Call& c) { return c.pid != all.front().pid; });
      },
      30, "the first picture's load");
  s.key_down("Return");
  xsession::pause(0.5);  // until the viewer sees the key
  const double window = 3;
  double from = xsession::monotonic_now();
  xsession::pause(window);
  double to = xsession::monotonic_now();
  s.key_up("Return");
  std::vector<Call> calls = spy.calls();
  ASSERT_FALSE(calls.empty());
  long viewer = calls.front().pid;

  std::vector<double> ticks, loads;  // the times of the update ticks and of the loads' starts
  std::map<long, bool> seen;
  for (const Call& c : calls) {
    if (c.pid == viewer) {
      if (c.name == "timer" && c.args[0] == update_timer) ticks.push_back(c.time);
    } else if (!seen[c.pid]) {
      seen[c.pid] = true;
      if (c.name == "set_color_depth") loads.push_back(c.time);
    }
  }
  std::sort(ticks.begin(), ticks.end());
  std::sort(loads.begin(), loads.end());
  auto first_in = std::upper_bound(loads.begin(), loads.end(), from);
  auto last_in = std::upper_bound(loads.begin(), loads.end(), to) - 1;
  ASSERT_TRUE(first_in != loads.begin() && first_in < last_in)
      << loads.size() << " loads, none ended in the window";
  // The loads begun in the window follow as many ends of pictures, each of
  // which worked off a tick raised after the load before it had begun, and
  // at the latest when the next load began. One more tick allows for the
  // moment of its record, taken when the callback has returned.
  long ended = last_in - first_in;
  double since = *(first_in - 1), until = *last_in;
  long raised = std::count_if(ticks.begin(), ticks.end(), [&](double t) { return t > since && t <= until; });
  EXPECT_LE(ended, raised + 1) << "pictures ended against update ticks in " << until - since << " s";
  // ENTER held goes on ending pictures: no second passes without one.
  double longest = 0;
  for (auto l = first_in; l < last_in; l++) longest = std::max(longest, *(l + 1) - *l);
  EXPECT_LT(longest, 1.0) << "the longest wait between two pictures' loads, in seconds";
  std::printf("measured: %ld pictures ended on %ld update ticks in %.3f s, the longest wait %.3f s\n", ended,
              raised, until - since, longest);
}
