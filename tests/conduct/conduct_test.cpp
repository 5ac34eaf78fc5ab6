// How each program runs, seen from outside while it runs on a private X
// display: the colour depth and the window it asks Allegro for, and how its
// main loop waits between frames, and the rates of its timer callbacks. The
// spy preloaded into the program records its calls of set_color_depth,
// set_gfx_mode, rest, blit and of the timer installs, and each call of a
// timer callback.
#include <allegro.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "spy.h"
#include "timing.h"
#include "xsession.h"

using xsession::Call;
using xsession::Session;
using xsession::Spy;

namespace {

struct Program {
  const char* name;
  const char* path;
};

// The programs this build makes.
const Program built[] = {
#include "programs.inc"
};

const char* path_of(const std::string& name) {
  for (const Program& p : built)
    if (name == p.name) return p.path;
  return nullptr;
}

std::vector<std::string> args_of(const std::string& program) {
  if (program == "glyphview_r" || program == "glyphview") return {PICTURE};
  return {};
}

// Keeps the cases whose program this build makes.
template <typename Case>
std::vector<Case> built_cases(const std::vector<Case>& cases) {
  std::vector<Case> kept;
  for (const Case& c : cases)
    if (path_of(c.program)) kept.push_back(c);
  return kept;
}

// Logs a figure that a check measured, for a look at how close it came.
void measured(const std::string& program, const std::string& what, const std::string& value) {
  std::printf("measured: %s: %s: %s\n", program.c_str(), what.c_str(), value.c_str());
}

std::string listing(const std::vector<Call>& calls) {
  std::string s;
  for (const Call& c : calls) s += "  " + c.str() + "\n";
  return s;
}

bool is_mode_request(const Call& c) { return c.name == "set_gfx_mode" && c.args[0] != GFX_TEXT; }
bool is_frame(const Call& c) { return c.main_thread && c.name == "blit" && c.args[0] == 1; }

// The main thread's colour-depth and graphics-mode calls up to the first mode
// that was set; empty while none is set.
std::vector<Call> mode_calls(const std::vector<Call>& calls) {
  std::vector<Call> kept;
  for (const Call& c : calls) {
    if (!c.main_thread || (c.name != "set_color_depth" && !is_mode_request(c))) continue;
    kept.push_back(c);
    if (is_mode_request(c) && c.args[5] == 0) return kept;
  }
  return {};
}

// Starts `program` with the spy in it.
void start(Session& s, const std::string& program, const Spy& spy) {
  s.start(path_of(program), args_of(program), spy.env());
}

// Dismisses the two boxes of a failed sound start: the viewer shows them
// before it installs its timers when the machine has no sound card.
void dismiss_sound_boxes(Session& s, const std::string& program) {
  if (program != "glyphview_r" && program != "glyphview") return;
  if (xsession::has_sound_device()) return;
  for (int box = 0; box < 2; box++) {
    s.wait_for_message(30);
    s.dismiss_message();
  }
}

// Waits for the program's first `n` frames and returns the calls so far.
std::vector<Call> wait_for_frames(Spy& spy, int n) {
  return spy.wait_for(
      [n](const std::vector<Call>& all) {
        return std::count_if(all.begin(), all.end(), is_frame) >= n;
      },
      30, std::to_string(n) + " frames");
}

// ---------------------------------------------------------------------------
// Colour depth and window.

struct DepthCase {
  const char* label;
  const char* program;
  std::vector<int> refused;  // depths the display is made to refuse
  std::vector<int> asked;    // the depths the program asks for, in order
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.label; }

class Depth : public ::testing::TestWithParam<DepthCase> {};

// Each program asks for its colour depth and then for a 640x480 window; the
// mode it gets is a window at that depth. boxguard asks for 16 bits and, on
// a display that refuses them, for 15.
TEST_P(Depth, AsksForItsDepthAndA640x480Window) {
  const DepthCase& c = GetParam();
  Spy spy(c.refused);
  Session s;
  start(s, c.program, spy);
  std::vector<Call> calls =
      mode_calls(spy.wait_for([](const std::vector<Call>& all) { return !mode_calls(all).empty(); },
                              30, "a graphics mode that was set"));

  // Each mode request is made at the depth set last before it.
  std::vector<int> asked;
  int depth = 0;
  for (const Call& call : calls) {
    if (call.name == "set_color_depth") {
      depth = int(call.args[0]);
      continue;
    }
    asked.push_back(depth);
    EXPECT_EQ(call.args[0], GFX_AUTODETECT_WINDOWED) << call.str();
    EXPECT_EQ(call.args[1], 640) << call.str();
    EXPECT_EQ(call.args[2], 480) << call.str();
    EXPECT_EQ(call.args[3], 0) << call.str();
    EXPECT_EQ(call.args[4], 0) << call.str();
  }
  EXPECT_EQ(asked, c.asked) << "the depths of the mode requests; the calls:\n" << listing(calls);

  const Call& set = calls.back();
  EXPECT_EQ(set.args[6], c.asked.back()) << "the screen's depth: " << set.str();
  EXPECT_EQ(set.args[7], 640) << set.str();
  EXPECT_EQ(set.args[8], 480) << set.str();
  EXPECT_EQ(set.args[9], 1) << "a windowed mode: " << set.str();
  s.wait_for_window(30);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Depth,
    ::testing::ValuesIn(built_cases<DepthCase>({
        {"flocksight", "flocksight", {}, {32}},
        {"boxguard", "boxguard", {}, {16}},
        {"boxguard_without_16", "boxguard", {16}, {16, 15}},
        {"rockspin", "rockspin", {}, {16}},
        {"bouncekeep", "bouncekeep", {}, {16}},
        {"hopfire", "hopfire", {}, {32}},
        {"arrowrush", "arrowrush", {}, {32}},
        {"glyphview_r", "glyphview_r", {}, {32}},
        {"glyphview", "glyphview", {}, {32}},
    })),
    [](const ::testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.label); });

// With neither 16 nor 15 bits to be had, boxguard says so and ends with status 1.
TEST(BoxguardDepth, WithoutA16Or15BitModeItSaysSoAndExitsWithStatus1) {
  if (!path_of("boxguard")) GTEST_SKIP() << "boxguard is not built";
  Spy spy({16, 15});
  Session s;
  start(s, "boxguard", spy);
  EXPECT_EQ(s.wait_for_message(30), "Couldn't set graphics mode!\n");
  s.dismiss_message();
  EXPECT_EQ(s.wait_exit().str(), "exit status 1");
  std::vector<int> asked;
  for (const Call& c : spy.calls())
    if (c.main_thread && c.name == "set_color_depth") asked.push_back(int(c.args[0]));
  EXPECT_EQ(asked, (std::vector<int>{16, 15}));
}

// ---------------------------------------------------------------------------
// Waiting between frames.

const int never = -1;

enum class Drawing {
  once_per_batch,  // one frame after working off every pending tick
  every_pass,      // a frame on every pass of the loop, whether a tick came or not
  paced_frames,    // frames of a length of their own (hopfire's 20 ms)
};

struct PacingCase {
  const char* program;
  int rest_ms;  // the argument of the rest it waits with, or `never`
  Drawing drawing;
  int rate;  // logic ticks a second, for the batch check
};

void PrintTo(const PacingCase& c, std::ostream* os) { *os << c.program; }

std::string pacing_name(const ::testing::TestParamInfo<PacingCase>& info) {
  return info.param.program;
}

const std::vector<PacingCase> pacing_cases = built_cases<PacingCase>({
    {"flocksight", 1, Drawing::once_per_batch, 40},
    {"boxguard", 0, Drawing::once_per_batch, 60},
    {"rockspin", 1, Drawing::every_pass, 30},
    {"hopfire", 1, Drawing::paced_frames, 50},
    {"arrowrush", never, Drawing::every_pass, 100},
});

class Pacing : public ::testing::TestWithParam<PacingCase> {};

// The loops that wait between frames do so with Allegro's rest (rest(1)
// sleeps a millisecond; boxguard's rest(0) yields the processor), never by
// spinning. Counted between the screen copies of 40 frames: every wait there
// is that rest, and at least half of the gaps have one. A frame that takes
// longer than the logic's tick on a loaded machine leaves no time to wait,
// hence half; a loop that spins waits with no rest at all. A loop that draws
// on every pass rests at most once between two frames; one that never waits
// rests nowhere between its frames.
TEST_P(Pacing, WaitsBetweenFramesWithRest) {
  const PacingCase& c = GetParam();
  const int frames = 41;
  Spy spy;
  Session s;
  start(s, c.program, spy);
  s.wait_for_window(30);
  std::vector<Call> calls = wait_for_frames(spy, frames);

  std::vector<std::map<long, int>> gaps;  // rests by argument, between two frames
  for (const Call& call : calls) {
    if (is_frame(call)) {
      if (int(gaps.size()) == frames - 1) break;
      gaps.emplace_back();
    } else if (call.main_thread && call.name == "rest" && !gaps.empty()) {
      gaps.back()[call.args[0]]++;
    }
  }
  ASSERT_EQ(int(gaps.size()), frames - 1);
  int resting = 0, most = 0;
  std::map<long, int> others;
  for (const auto& gap : gaps) {
    int n = gap.count(c.rest_ms) ? gap.at(c.rest_ms) : 0;
    if (n > 0) resting++;
    most = std::max(most, n);
    for (const auto& [ms, count] : gap)
      if (ms != c.rest_ms) others[ms] += count;
  }
  std::string other_text;
  for (const auto& [ms, count] : others)
    other_text += " " + std::to_string(count) + " x rest(" + std::to_string(ms) + ")";

  if (c.rest_ms == never) {
    EXPECT_TRUE(others.empty()) << "rests between frames:" << other_text;
    return;
  }
  EXPECT_TRUE(others.empty()) << "waits between frames other than rest(" << c.rest_ms
                              << "):" << other_text;
  EXPECT_GE(resting * 2, int(gaps.size()))
      << "gaps between frames with a rest(" << c.rest_ms << "): " << resting << " of "
      << gaps.size();
  if (c.drawing == Drawing::every_pass) {
    EXPECT_LE(most, 1) << "rests between two frames of a loop that draws on every pass";
  }
  measured(c.program, "gaps between frames with a rest(" + std::to_string(c.rest_ms) + ")",
           std::to_string(resting) + " of " + std::to_string(gaps.size()) + ", up to " +
               std::to_string(most) + " in one");
}

INSTANTIATE_TEST_SUITE_P(Programs, Pacing, ::testing::ValuesIn(pacing_cases), pacing_name);

std::vector<PacingCase> batch_cases() {
  std::vector<PacingCase> kept;
  for (const PacingCase& c : pacing_cases)
    if (c.drawing == Drawing::once_per_batch) kept.push_back(c);
  return kept;
}

class Batch : public ::testing::TestWithParam<PacingCase> {};

// The loops that work off every pending tick draw one frame per batch, not
// one per step. Stopping the program for a second piles up a second's ticks,
// which Allegro's timer delivers at once when it goes on; the batch that works
// them off draws one frame. So in the 1.5 s after the stop there are no more
// frames than ticks (plus a few for the frame under way and timer jitter),
// where a loop that draws after every step would draw the piled-up ticks too.
TEST_P(Batch, DrawsOneFrameForABatchOfPiledUpTicks) {
  const PacingCase& c = GetParam();
  const double stop = 1.0, watch = 1.5;
  Spy spy;
  Session s;
  start(s, c.program, spy);
  s.wait_for_window(30);
  wait_for_frames(spy, 10);
  double resumed = s.suspend(stop);
  xsession::pause(watch + 0.1);
  std::vector<Call> calls = spy.calls();
  long drawn = std::count_if(calls.begin(), calls.end(), [&](const Call& call) {
    return is_frame(call) && call.time > resumed && call.time <= resumed + watch;
  });
  EXPECT_GE(drawn, 1) << "frames after the stop";
  EXPECT_LE(drawn, long(c.rate * watch) + 5)
      << "frames in the " << watch << " s after a " << stop << " s stop at " << c.rate
      << " ticks a second";
  measured(c.program, "frames in the 1.5 s after the stop", std::to_string(drawn));
}

INSTANTIATE_TEST_SUITE_P(Programs, Batch, ::testing::ValuesIn(batch_cases()), pacing_name);

// ---------------------------------------------------------------------------
// Timer rates.

struct TimerCase {
  const char* label;
  const char* program;
  int callback;  // the program's timer callbacks numbered in the order installed
  double rate;   // calls a second
};

void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.label; }

class TimerRate : public ::testing::TestWithParam<TimerCase> {};

// Each timer callback is called at its rate, against the wall clock. Its calls
// are counted over a window of at least three seconds and five periods, after
// half a second of running in: the line fitted through the calls' count over
// their times has the rate as its slope. A late timer thread on a loaded
// machine calls a callback several times at once to catch up, which bends the
// line only where it happens, so whole windows are compared, not intervals.
TEST_P(TimerRate, CallsItsCallbackAtItsRate) {
  const TimerCase& c = GetParam();
  const double window = std::max(3.0, 6.5 / c.rate);
  auto measure = [&]() -> std::optional<double> {
    Spy spy({}, Spy::Timers::calls);
    Session s;
    start(s, c.program, spy);
    s.wait_for_window(30);
    dismiss_sound_boxes(s, c.program);
    auto installed = [&](const std::vector<Call>& all) {
      for (const Call& call : xsession::program_calls(all))
        if ((call.name == "install_int_ex" || call.name == "install_int") && call.args[0] == c.callback)
          return true;
      return false;
    };
    spy.wait_for(installed, 30, "the install of timer callback " + std::to_string(c.callback));
    xsession::pause(0.5);
    double from = xsession::monotonic_now();
    xsession::pause(window);
    double to = xsession::monotonic_now();
    xsession::RateFit fit;
    int count = 0;
    for (const Call& call : xsession::program_calls(spy.calls()))
      if (call.name == "timer" && call.args[0] == c.callback && call.time > from && call.time <= to)
        fit.add(0, call.time, count++);
    return fit.slope_over(window - 2 / c.rate - 0.2, std::string(c.label) + " calls");
  };
  EXPECT_TRUE(xsession::rate_holds(std::string(c.label) + " calls/s", c.rate, xsession::rate_tolerance,
                                   -1, measure));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, TimerRate,
    ::testing::ValuesIn(built_cases<TimerCase>({
        {"flocksight", "flocksight", 0, 40},
        {"boxguard", "boxguard", 0, 60},
        {"rockspin", "rockspin", 0, 30},
        {"hopfire_milliseconds", "hopfire", 0, 1000},
        {"arrowrush", "arrowrush", 0, 100},
        {"glyphview_r_updates", "glyphview_r", 0, 60},
        {"glyphview_r_frame_rate", "glyphview_r", 1, 1},
        {"glyphview_updates", "glyphview", 0, 60},
        {"glyphview_frame_rate", "glyphview", 1, 1},
    })),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.label); });

}  // namespace
