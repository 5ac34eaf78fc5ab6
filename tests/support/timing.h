// Rates of a running program measured against the wall clock: window captures
// stamped with the monotonic clock, a value read from each (a cell, a digit, a
// count), and a straight line fitted through them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "xsession.h"

namespace xsession {

// A capture and the moment it shows: the midpoint of the clock readings taken
// right before and after it. `spread` is the time the capture took; under load
// a capture may be held up, and its moment is then uncertain by that much.
struct TimedImage {
  Image img;
  double t = 0;
  double spread = 0;
};
TimedImage timed_capture(Session& s);

// A line fitted through values seen over time, with one intercept per track
// (one bird, one falling enemy, one run of the clock) and one common slope.
// Samples far off the first line are dropped once and the line is fitted
// again, so that a frame the program showed late cannot pull the slope.
class RateFit {
 public:
  void add(int track, double t, double value);
  // The common slope in value units per second; 0 without two samples of a track.
  double slope() const;
  // Seconds covered, summed over the tracks.
  double span() const;
  int samples() const;
  std::string summary() const;
  // The slope in steps a second, for values that change by `per_step` a
  // step, when the samples cover at least `min_span` seconds; else nothing.
  // Prints the summary under the name `what` either way.
  std::optional<double> slope_over(double min_span, const std::string& what, double per_step = 1) const;

 private:
  struct Sample {
    double t, v;
  };
  std::map<int, std::vector<Sample>> tracks_;
};

// Captures for `seconds` (as often as captures go), and hands each capture
// that took no longer than `max_spread` to `read`, which adds what it sees to
// the fit. `read` returns false to end early (the program's picture no longer
// shows the behaviour). Returns the fit.
RateFit sample_rate(Session& s, double seconds,
                    const std::function<bool(const TimedImage&, RateFit&)>& read,
                    double max_spread = 0.1);

// Whether a rate measured by `attempt` is within `tolerance` of `expected`,
// as a ratio, or within `below` under it where that is given. `attempt` runs
// the program and returns the rate it saw, or nothing when it saw too little
// (and says why). A busy machine can hold up captures and frames unevenly
// within one window, but a wrong rate is wrong in every window: so up to
// `attempts` windows are measured until one is within the bounds. Each
// ratio is printed ("rate <what>: ... ratio R"), for a look at how close it came.
::testing::AssertionResult rate_holds(const std::string& what, double expected, double tolerance,
                                      double below, const std::function<std::optional<double>()>& attempt,
                                      int attempts = 3);

// The tolerance of the rate tests: a fault of 5 % in a rate must fail, while a
// window of a few seconds of captures measures the true rate within about 1 %.
constexpr double rate_tolerance = 0.03;

}  // namespace xsession
