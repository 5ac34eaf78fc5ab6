// What every benchmark here shares: the floor that every frame pays (one
// clear and one full blit of a 640x480 bitmap) and a main that runs the
// benchmarks on Allegro without a display, with memory bitmaps standing in for
// the program's back buffer and the screen.
#pragma once

#include <allegro.h>
#include <benchmark/benchmark.h>

#include "headless.h"

inline void BM_ClearAndBlitFloor(benchmark::State& state) {
  BITMAP* bmp = create_bitmap(640, 480);
  for (auto _ : state) {
    clear_bitmap(bmp);
    blit(bmp, screen, 0, 0, 0, 0, 640, 480);
  }
  destroy_bitmap(bmp);
}
BENCHMARK(BM_ClearAndBlitFloor);

// Runs the registered benchmarks at 32 bits with `back_buffer` made for them,
// shown through `reporter` when one is given.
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
