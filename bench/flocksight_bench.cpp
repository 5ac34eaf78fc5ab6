// The bird scene's step and frame, at the start and after one simulated hour,
// and the floor of a frame: clearing the back buffer and the one full blit the
// scene makes of it. The closing note gives each frame as a multiple of that
// floor, measured in the same run.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench_main.h"
#include "scene.h"
#include "textcell.h"

namespace {

const int steps_per_hour = 40 * 60 * 60;

// Puts the scene in its state after `steps` steps from a fixed seed. The random
// generator is left as those steps left it, so what runs next goes on from
// exactly that state.
void run_steps(int steps) {
  reset_scene();
  srand(7);
  for (int i = 0; i < steps; i++) do_logic();
}

// The state is built once per run; the steps then follow one another with no
// timer pausing, one step an iteration.
void steps(benchmark::State& state, int at) {
  run_steps(at);
  state.counters["birds"] = double(birds.size());
  for (auto _ : state) do_logic();
  state.SetItemsProcessed(state.iterations());
}

void frame(benchmark::State& state, int at) {
  run_steps(at);
  mouse_x = 320;
  mouse_y = 240;
  for (auto _ : state) draw();
  state.counters["birds"] = double(birds.size());
}

void BM_StepAtStart(benchmark::State& state) { steps(state, 0); }
void BM_StepAfterOneHour(benchmark::State& state) { steps(state, steps_per_hour); }
void BM_FrameAtStart(benchmark::State& state) { frame(state, 0); }
void BM_FrameAfterOneHour(benchmark::State& state) { frame(state, steps_per_hour); }

// The least a frame must do: clear the back buffer and copy it to the screen
// the way the scene does.
void BM_FrameFloor(benchmark::State& state) {
  for (auto _ : state) {
    clear_bitmap(buffer);
    swap_buffers();
  }
}

BENCHMARK(BM_StepAtStart);
BENCHMARK(BM_StepAfterOneHour);
BENCHMARK(BM_FrameFloor);
BENCHMARK(BM_FrameAtStart);
BENCHMARK(BM_FrameAfterOneHour);

}  // namespace

int main(int argc, char** argv) {
  ClosingNote note(
      {{"step at start", "BM_StepAtStart", nullptr},
       {"step after one simulated hour", "BM_StepAfterOneHour", nullptr},
       {"frame at start", "BM_FrameAtStart", "BM_FrameFloor", "the floor"},
       {"frame after one simulated hour", "BM_FrameAfterOneHour", "BM_FrameFloor", "the floor"}},
      "Steps: the state is built once per run and the steps then run back to back,\n"
      "with no timer pausing. Birds that have left the grid are dropped, so the\n"
      "scene stops growing within seconds and both figures are of that steady state.\n"
      "The hour's state keeps the generator's state after its " +
          std::to_string(steps_per_hour) +
          " steps.\n"
          "Floor: clear the back buffer and blit it to the screen, in this same run.\n");
  return run_benchmarks(argc, argv, buffer, &note);
}
