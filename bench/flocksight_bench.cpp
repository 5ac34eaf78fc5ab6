// The bird scene's step and frame, at the start and after an hour of
// running, beside the floor every frame pays: one clear and one full blit.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench_main.h"
#include "scene.h"
#include "textcell.h"

namespace {

const int steps_per_hour = 40 * 60 * 60;

struct Snapshot {
  std::vector<BIRD> birds;
  unsigned seed;
};

// The scene's state after `steps` steps from a fixed seed.
Snapshot after_steps(int steps) {
  reset_scene();
  srand(7);
  for (int i = 0; i < steps; i++) do_logic();
  return {birds, 7u + unsigned(steps)};
}

void restore(const Snapshot& s) {
  birds = s.birds;
  srand(s.seed);
}

void steps(benchmark::State& state, int at) {
  Snapshot s = after_steps(at);
  const int batch = 100;
  for (auto _ : state) {
    state.PauseTiming();
    restore(s);
    state.ResumeTiming();
    for (int i = 0; i < batch; i++) do_logic();
  }
  state.SetItemsProcessed(state.iterations() * batch);
  state.counters["birds"] = double(s.birds.size());
}

void frame(benchmark::State& state, int at) {
  restore(after_steps(at));
  mouse_x = 320;
  mouse_y = 240;
  for (auto _ : state) draw();
  state.counters["birds"] = double(birds.size());
}

void BM_StepAtStart(benchmark::State& state) { steps(state, 0); }
void BM_StepAfterOneHour(benchmark::State& state) { steps(state, steps_per_hour); }
void BM_FrameAtStart(benchmark::State& state) { frame(state, 0); }
void BM_FrameAfterOneHour(benchmark::State& state) { frame(state, steps_per_hour); }

BENCHMARK(BM_StepAtStart);
BENCHMARK(BM_StepAfterOneHour);
BENCHMARK(BM_FrameAtStart);
BENCHMARK(BM_FrameAfterOneHour);

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, buffer); }
