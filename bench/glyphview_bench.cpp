// One frame of each viewer build with a full 80 x 60 picture, beside the
// floor that frame pays: one clear and one masked copy (draw_sprite) of a
// 640x480 bitmap, as the viewer's frame ends. And one picture loaded in a
// loader process, beside the same file loaded with load_bitmap in this one.
// Each pair is measured in the same run and printed with its ratio.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench_main.h"
#include "picture_loader.h"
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

void BM_ClearAndMaskedCopyFloor(benchmark::State& state) {
  for (auto _ : state) {
    clear(buffer);
    draw_sprite(screen, buffer, 0, 0);
  }
}

// An 80 x 60 picture of every brightness, written once by Allegro.
const std::string& picture_path() {
  static std::string path;
  if (path.empty()) {
    char dir[] = "/tmp/glyphview-bench-XXXXXX";
    path = std::string(mkdtemp(dir)) + "/picture.bmp";
    BITMAP* bmp = create_bitmap(MAX_W, MAX_H);
    for (int x = 0; x < MAX_W; x++)
      for (int y = 0; y < MAX_H; y++) putpixel(bmp, x, y, makecol(x * 3, y * 4, (x + y) * 2));
    save_bitmap(path.c_str(), bmp, nullptr);
    destroy_bitmap(bmp);
  }
  return path;
}

void BM_LoadInALoaderProcess(benchmark::State& state) {
  for (auto _ : state) {
    Picture p = load_picture(picture_path().c_str());
    if (!p.loaded || p.w != MAX_W) state.SkipWithError("the loader failed");
    benchmark::DoNotOptimize(p.rgb.data());
  }
}

void BM_LoadInThisProcess(benchmark::State& state) {
  for (auto _ : state) {
    BITMAP* p = load_bitmap(picture_path().c_str(), nullptr);
    if (!p) state.SkipWithError("load_bitmap failed");
    benchmark::DoNotOptimize(p);
    destroy_bitmap(p);
  }
}

BENCHMARK(BM_FrameFullBuild);
BENCHMARK(BM_FrameVariantBuild);
BENCHMARK(BM_ClearAndMaskedCopyFloor);
BENCHMARK(BM_LoadInALoaderProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadInThisProcess)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The isolated load starts this program again as its loader.
  serve_as_loader_if_asked(argc, argv);
  ClosingNote note({{"full-build frame", "BM_FrameFullBuild", "BM_ClearAndMaskedCopyFloor",
                     "the floor (clear plus masked copy)"},
                    {"variant-build frame", "BM_FrameVariantBuild", "BM_ClearAndMaskedCopyFloor",
                     "the floor (clear plus masked copy)"},
                    {"load in a loader process", "BM_LoadInALoaderProcess", "BM_LoadInThisProcess",
                     "load_bitmap in this process"}});
  return run_benchmarks(argc, argv, buffer, &note);
}
