/*
 * Measures how fast something moves in a running program and compares that with an expected rate.
 * sample_rate takes timed captures and lets a reader turn them into samples of a RateFit, grouped
 * in tracks; the fit then yields one slope common to the tracks. rate_holds repeats a whole
 * measurement until one attempt lands within tolerance or the attempts run out.
 */
#include "timing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace xsession {

namespace {

struct Line {
  double slope = 0;
  std::map<int, std::pair<double, double>> means;  // per track: mean t, mean value
};

// Least squares with one slope for all tracks, each centred on its own means, so a constant offset
// between tracks does not matter. Samples (0, 0), (1, 2), (2, 4) have means 1 and 2, giving sxy =
// 4, sxx = 2 and slope 2.
template <typename Tracks>
Line fit(const Tracks& tracks) {
  Line line;
  double sxy = 0, sxx = 0;
  for (const auto& [id, samples] : tracks) {
    if (samples.empty()) continue;
    double mt = 0, mv = 0;
    for (const auto& s : samples) {
      mt += s.t;
      mv += s.v;
    }
    mt /= double(samples.size());
    mv /= double(samples.size());
    line.means[id] = {mt, mv};
    for (const auto& s : samples) {
      sxy += (s.t - mt) * (s.v - mv);
      sxx += (s.t - mt) * (s.t - mt);
    }
  }
  // sxx stays 0 when there are no samples or no track has two different times.
  line.slope = sxx > 0 ? sxy / sxx : 0;
  return line;
}

}  // namespace

TimedImage timed_capture(Session& s) {
  TimedImage ti;
  double before = monotonic_now();
  ti.img = s.capture();
  double after = monotonic_now();
  // The picture was taken somewhere between the two readings, so the midpoint is off by at most
  // half the spread.
  ti.t = (before + after) / 2;
  ti.spread = after - before;
  return ti;
}

void RateFit::add(int track, double t, double value) { tracks_[track].push_back({t, value}); }

double RateFit::slope() const {
  // A track of one sample tells nothing of the slope.
  std::map<int, std::vector<Sample>> tracks;
  for (const auto& [id, samples] : tracks_)
    if (samples.size() >= 2) tracks[id] = samples;
  Line first = fit(tracks);
  // Residuals from the first line; the ones far beyond the typical one go.
  std::vector<double> res;
  for (const auto& [id, samples] : tracks) {
    auto [mt, mv] = first.means.at(id);
    for (const auto& s : samples) res.push_back(std::fabs(s.v - mv - first.slope * (s.t - mt)));
  }
  if (res.size() < 4) return first.slope;
  std::vector<double> sorted = res;
  // nth_element reorders its input, hence the copy: res must keep its order for the filter below.
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  // The floor matters when the median residual is 0, as on exact data, where rounding errors would
  // otherwise count as outliers.
  double limit = std::max(4 * sorted[sorted.size() / 2], 1e-9);
  std::map<int, std::vector<Sample>> kept;
  size_t i = 0, n = 0;
  // res is flat, so this has to visit the samples in the same order as the loop that filled it.
  for (const auto& [id, samples] : tracks)
    for (const auto& s : samples)
      if (res[i++] <= limit) {
        kept[id].push_back(s);
        n++;
      }
  Line second = fit(kept);
  return n * 2 >= res.size() && second.slope != 0 ? second.slope : first.slope;
}

double RateFit::span() const {
  double total = 0;
  for (const auto& [id, samples] : tracks_) {
    if (samples.size() < 2) continue;
    auto [lo, hi] = std::minmax_element(samples.begin(), samples.end(),
                                        [](const Sample& a, const Sample& b) { return a.t < b.t; });
    // Gaps between tracks do not count: tracks covering 0..3 s and 5..7 s give 5 s.
    total += hi->t - lo->t;
  }
  return total;
}

int RateFit::samples() const {
  int n = 0;
  for (const auto& [id, samples] : tracks_) n += int(samples.size());
  return n;
}

std::string RateFit::summary() const {
  std::ostringstream out;
  out << samples() << " samples in " << tracks_.size() << " tracks over " << span() << " s";
  return out.str();
}

std::optional<double> RateFit::slope_over(double min_span, const std::string& what, double per_step) const {
  std::printf("%s: %s\n", what.c_str(), summary().c_str());
  std::fflush(stdout);
  if (span() < min_span) return std::nullopt;
  // With per_step 2, a slope of 30 per second becomes 15 steps per second.
  return slope() / per_step;
}

RateFit sample_rate(Session& s, double seconds,
                    const std::function<bool(const TimedImage&, RateFit&)>& read,
                    double max_spread) {
  RateFit fit;
  double end = monotonic_now() + seconds;
  while (monotonic_now() < end) {
    TimedImage ti = timed_capture(s);
    // A slow capture has too uncertain a time, so it is dropped before the reader sees it.
    if (ti.spread > max_spread) continue;
    if (!read(ti, fit)) break;
  }
  return fit;
}

::testing::AssertionResult rate_holds(const std::string& what, double expected, double tolerance,
                                      double below, const std::function<std::optional<double>()>& attempt,
                                      int attempts) {
  if (below < 0) below = tolerance;
  std::string seen;
  for (int i = 0; i < attempts; i++) {
    std::optional<double> measured = attempt();
    char line[200];
    if (measured) {
      double ratio = *measured / expected;
      std::snprintf(line, sizeof line, "rate %s: measured %.3f, expected %.3f, ratio %.4f", what.c_str(),
                    *measured, expected, ratio);
      // The two sides have separate limits: with tolerance 0.05 and below 0.1, a ratio of 0.92
      // passes and 1.06 fails.
      if (ratio - 1 <= tolerance && 1 - ratio <= below) {
        std::printf("%s\n", line);
        std::fflush(stdout);
        ::testing::Test::RecordProperty("rate_ratio", std::to_string(ratio));
        return ::testing::AssertionSuccess();
      }
    } else {
      std::snprintf(line, sizeof line, "rate %s: too little seen", what.c_str());
    }
    std::printf("%s\n", line);
    std::fflush(stdout);
    seen += std::string(seen.empty() ? "" : "; ") + line;
  }
  return ::testing::AssertionFailure() << "no window within +" << tolerance << "/-" << below << ": " << seen;
}

}  // namespace xsession
