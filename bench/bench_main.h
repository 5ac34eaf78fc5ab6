// What every benchmark here shares: a main that runs the benchmarks on Allegro
// without a display, with memory bitmaps standing in for the program's back
// buffer and the screen, and a closing note that holds each measurement
// against the one it is to be compared with (each frame against the floor of
// what it must do at least), measured in the same run.
#pragma once

#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "headless.h"

// The console's table, then the closing note: one line per measurement, its
// real time per iteration (the median, when repetitions are asked for) alone
// or as a multiple of another's, then `footer`.
class ClosingNote : public benchmark::ConsoleReporter {
 public:
  struct Line {
    const char* what;     // what the line says it is
    const char* name;     // the benchmark's function name
    const char* against;  // the benchmark it is held to, or null for its time alone
    const char* against_what = "";  // what that one is
  };
  ClosingNote(std::vector<Line> lines, std::string footer = "")
      : ConsoleReporter(OO_None), lines_(std::move(lines)), footer_(std::move(footer)) {}

  // With --benchmark_repetitions the median stands for the benchmark: it comes
  // after the repetitions and replaces them.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!run.error_occurred && (run.run_type == Run::RT_Iteration || median))
        seconds_[run.run_name.function_name] =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
  }

  void Finalize() override {
    std::printf("\nClosing note (real time per iteration; the median of repetitions if asked):\n");
    for (const Line& line : lines_) {
      auto it = seconds_.find(line.name);
      if (it == seconds_.end()) continue;
      double s = it->second;
      if (!line.against) {
        std::printf("  %-34s %s\n", line.what, duration(s).c_str());
        continue;
      }
      auto base = seconds_.find(line.against);
      if (base == seconds_.end()) continue;
      std::printf("  %-34s %6.1f x %s (%s against %s)\n", line.what, s / base->second, line.against_what,
                  duration(s).c_str(), duration(base->second).c_str());
    }
    std::printf("%s", footer_.c_str());
  }

 private:
  static std::string duration(double s) {
    char text[32];
    if (s < 1e-6)
      std::snprintf(text, sizeof text, "%.1f ns", s * 1e9);
    else if (s < 1e-3)
      std::snprintf(text, sizeof text, "%.1f us", s * 1e6);
    else
      std::snprintf(text, sizeof text, "%.3f ms", s * 1e3);
    return text;
  }

  std::vector<Line> lines_;
  std::string footer_;
  std::map<std::string, double> seconds_;
};

// Runs the registered benchmarks at 32 bits with `back_buffer` made for them,
// shown by `reporter` (the library's own when null).
inline int run_benchmarks(int argc, char** argv, BITMAP*& back_buffer,
                          benchmark::BenchmarkReporter* reporter = nullptr) {
  headless::start(32);
  back_buffer = create_bitmap(640, 480);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(reporter);
  benchmark::Shutdown();
  destroy_bitmap(back_buffer);
  back_buffer = nullptr;
  return 0;
}
