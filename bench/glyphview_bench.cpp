// One frame of each viewer build with a full 80 x 60 picture, beside the
// floor every frame pays: one clear and one full blit of a 640x480 bitmap.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "viewer.h"

namespace {

// A picture that fills the window, with glyphs from every band.
void fill_grid() {
  for (int x = 0; x < MAX_W; x++)
    for (int y = 0; y < MAX_H; y++) {
      int c = makecol(x * 3, y * 4, (x + y) * 2);
      txt[x][y].ch = ramp_glyph(getr(c) + getg(c) + getb(c));
      txt[x][y].color = c;
    }
}

void frame(benchmark::State& state, bool variant) {
  reset_viewer();
  variant_build = variant;
  fill_grid();
  for (auto _ : state) game_draw();
}

void BM_FrameFullBuild(benchmark::State& state) { frame(state, false); }
void BM_FrameVariantBuild(benchmark::State& state) { frame(state, true); }

BENCHMARK(BM_FrameFullBuild);
BENCHMARK(BM_FrameVariantBuild);

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, buffer); }
