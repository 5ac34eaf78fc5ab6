// One frame of each viewer build with a full 80 x 60 picture, beside the
// floor every frame pays: one clear and one full blit of a 640x480 bitmap.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include "headless.h"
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

void BM_ClearAndBlitFloor(benchmark::State& state) {
  for (auto _ : state) {
    clear_bitmap(buffer);
    blit(buffer, screen, 0, 0, 0, 0, 640, 480);
  }
}

BENCHMARK(BM_FrameFullBuild);
BENCHMARK(BM_FrameVariantBuild);
BENCHMARK(BM_ClearAndBlitFloor);

}  // namespace

int main(int argc, char** argv) {
  // Allegro without a display: memory bitmaps stand in for buffer and screen.
  headless::start(32);
  buffer = create_bitmap(640, 480);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  destroy_bitmap(buffer);
  return 0;
}
