// What every benchmark here shares: a main that runs the benchmarks on Allegro
// without a display, with memory bitmaps standing in for the program's back
// buffer and the screen. Each benchmark measures the floor of its own frame.
#pragma once

#include <allegro.h>
#include <benchmark/benchmark.h>

#include "headless.h"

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
