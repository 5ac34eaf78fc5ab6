// The bird scene's step and frame, at the start and after one simulated hour,
// and the floor of a frame: clearing the back buffer and the one full blit the
// scene makes of it. The closing note gives each frame as a multiple of that
// floor, measured in the same run.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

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

// Prints the runs as the console does and then the closing note: the steps'
// times, each frame as a multiple of the floor, and how they were measured.
class ClosingNote : public benchmark::ConsoleReporter {
 public:
  ClosingNote() : ConsoleReporter(OO_None) {}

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
    step("step at start", "BM_StepAtStart");
    step("step after one simulated hour", "BM_StepAfterOneHour");
    frame("frame at start", "BM_FrameAtStart");
    frame("frame after one simulated hour", "BM_FrameAfterOneHour");
    std::printf("Steps: the state is built once per run and the steps then run back to back,\n"
                "with no timer pausing. Birds that have left the grid are dropped, so the\n"
                "scene stops growing within seconds and both figures are of that steady state.\n"
                "The hour's state keeps the generator's state after its %d steps.\n"
                "Floor: clear the back buffer and blit it to the screen, in this same run.\n",
                steps_per_hour);
  }

 private:
  const double* seconds(const char* name) const {
    auto it = seconds_.find(name);
    return it == seconds_.end() ? nullptr : &it->second;
  }

  void step(const char* what, const char* name) const {
    if (const double* s = seconds(name)) std::printf("  %-32s %8.1f ns\n", what, *s * 1e9);
  }

  void frame(const char* what, const char* name) const {
    const double* s = seconds(name);
    const double* floor = seconds("BM_FrameFloor");
    if (s && floor)
      std::printf("  %-32s %8.1f x the floor (%.1f us against %.1f us)\n", what, *s / *floor,
                  *s * 1e6, *floor * 1e6);
  }

  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  ClosingNote note;
  return run_benchmarks(argc, argv, buffer, &note);
}
