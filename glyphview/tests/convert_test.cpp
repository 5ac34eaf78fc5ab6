// Loading a picture into the grid: the brightness ramp, the pixel colours,
// the size limits and their boxes, every format read, and bad files.
#include <random>
#include <tuple>
#include <vector>

#include "fixture.h"

using pictures::Bytes;
using pictures::Rgb8;

namespace {

// A pixel whose components add up to `s`.
Rgb8 with_sum(int s) {
  int r = s < 255 ? s : 255;
  int g = s - r < 255 ? s - r : 255;
  return {r, g, s - r - g};
}

// A picture whose colours differ from cell to cell.
Rgb8 pattern(int x, int y) { return {(x * 37) % 256, (y * 53) % 256, (x * y * 11) % 256}; }

// Writes `w` x `h` pixels of `px` in the format of `ext` through Allegro's own writers.
std::string save_with_allegro(const pictures::Folder& folder, const std::string& name, int w, int h,
                              const pictures::Pixels& px) {
  BITMAP* bmp = create_bitmap(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      Rgb8 c = px(x, y);
      putpixel(bmp, x, y, makecol(c.r, c.g, c.b));
    }
  PALETTE pal;
  generate_332_palette(pal);
  std::string path = folder.file(name);
  EXPECT_EQ(save_bitmap(path.c_str(), bmp, pal), 0) << path;
  destroy_bitmap(bmp);
  return path;
}

}  // namespace

TEST_F(ViewerTest, EachBrightnessBandGivesItsGlyphInThePixelsOwnColour) {
  const std::vector<std::pair<int, char>> cases = {
      {0, '#'},   {99, '#'},  {100, 'X'}, {199, 'X'}, {200, 'P'}, {299, 'P'}, {300, 'C'}, {399, 'C'},
      {400, '+'}, {499, '+'}, {500, '-'}, {599, '-'}, {600, ','}, {699, ','}, {700, '.'}, {765, '.'}};
  std::string path = folder.write("ramp.bmp", pictures::bmp(int(cases.size()), 1, [&](int x, int) {
    return with_sum(cases[x].first);
  }));
  ASSERT_EQ(load(path), 0);
  for (size_t i = 0; i < cases.size(); i++) {
    Rgb8 c = with_sum(cases[i].first);
    EXPECT_EQ(txt[i][0].ch, cases[i].second) << "s = " << cases[i].first;
    EXPECT_EQ(txt[i][0].color, makecol(c.r, c.g, c.b)) << "s = " << cases[i].first;
  }
  EXPECT_EQ(txt[cases.size()][0].ch, ' ');
}

TEST_F(ViewerTest, EveryFormatReadGivesTheSameCells) {
  const int w = 12, h = 9;
  // Components that an 8-bit palette, kept by Allegro at 6 bits, holds exactly.
  auto flat = [](int x, int y) { return Rgb8{x < 6 ? 255 : 65, y < 4 ? 130 : 0, 65}; };
  const std::vector<std::pair<std::string, std::string>> files = {
      {"BMP", folder.write("p.bmp", pictures::bmp(w, h, pattern))},
      {"PNG", folder.write("p.png", pictures::png(w, h, pattern))},
      {"PCX", save_with_allegro(folder, "p.pcx", w, h, pattern)},
      {"TGA", save_with_allegro(folder, "p.tga", w, h, pattern)},
      {"BMP, upper-case extension", folder.write("P.BMP", pictures::bmp(w, h, pattern))},
      {"PNG, % signs in its path", folder.write("100%s%n.png", pictures::png(w, h, pattern))},
      {"run-length TGA", folder.write("r.tga", pictures::tga_rle(w, h, flat))},
      {"run-length BMP", folder.write("r.bmp", pictures::bmp_rle8(w, h, flat))},
      {"run-length LBM, PBM form", folder.write("r.lbm", pictures::lbm_pbm(w, h, flat))},
  };
  for (const auto& [what, path] : files) {
    SCOPED_TRACE(what);
    std::string boxes;
    ASSERT_EQ(load(path, &boxes), 0);
    EXPECT_EQ(boxes, "");
    bool run_length = what.rfind("run-length", 0) == 0;
    for (int x = 0; x < w; x++)
      for (int y = 0; y < h; y++) {
        Rgb8 c = run_length ? flat(x, y) : pattern(x, y);
        ASSERT_EQ(txt[x][y].color, makecol(c.r, c.g, c.b)) << "cell " << x << "," << y;
        ASSERT_EQ(txt[x][y].ch, "#XPC+-,."[(c.r + c.g + c.b) / 100]) << "cell " << x << "," << y;
      }
  }
}

TEST_F(ViewerTest, SizeLimitsAre80By60WithTheWidthCheckedFirst) {
  const std::vector<std::tuple<int, int, int, std::string>> cases = {
      {80, 60, 0, ""},
      {81, 60, 1, "Image width is too big, 80 is max."},
      {80, 61, 1, "Image height is too big, 60 is max."},
      {81, 61, 1, "Image width is too big, 80 is max."},
  };
  for (const auto& [w, h, result, box] : cases) {
    for (const char* ext : {"bmp", "png"}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + "." + ext);
      reset_viewer();
      auto white = [](int, int) { return Rgb8{255, 255, 255}; };
      std::string name = std::string("s.") + ext;
      std::string path = folder.write(name, ext[0] == 'b' ? pictures::bmp(w, h, white) : pictures::png(w, h, white));
      std::string boxes;
      EXPECT_EQ(load(path, &boxes), result);
      EXPECT_EQ(boxes, box) << "exactly one box, or none";
      EXPECT_EQ(pictures_skipped, result);
      // An accepted picture fills the window's 80 x 60 cells; a refused one leaves the grid empty.
      EXPECT_EQ(txt[79][59].ch, result == 0 ? '.' : ' ');
      EXPECT_EQ(txt[0][0].ch, result == 0 ? '.' : ' ');
    }
  }
}

TEST_F(ViewerTest, ASmallerPictureAfterALargeOneLeavesOnlyItsCornerFilled) {
  for (bool variant : {false, true}) {
    SCOPED_TRACE(variant ? "variant" : "full");
    reset_viewer();
    variant_build = variant;
    ASSERT_EQ(load(folder.write("big.bmp", pictures::bmp(80, 60, pattern))), 0);
    ASSERT_EQ(load(folder.write("small.bmp", pictures::bmp(3, 2, [](int, int) { return Rgb8{255, 255, 255}; }))), 0);
    for (int x = 0; x < 80; x++)
      for (int y = 0; y < 60; y++) {
        bool inside = x < 3 && y < 2;
        ASSERT_EQ(txt[x][y].ch, inside ? '.' : ' ') << "cell " << x << "," << y;
        if (!inside) {
          ASSERT_EQ(txt[x][y].color, 0) << "cell " << x << "," << y;
        }
      }
  }
}

TEST_F(ViewerTest, BadFilesAreReportedInTheirBoxAndSkipped) {
  ASSERT_EQ(load(folder.write("first.bmp", pictures::bmp(2, 2, pattern))), 0);
  std::vector<pictures::BadInput> bad = pictures::bad_inputs(folder);
  int skipped = 0;
  for (const pictures::BadInput& b : bad) {
    SCOPED_TRACE(b.what);
    std::string boxes;
    EXPECT_EQ(load(b.path, &boxes), 1);
    EXPECT_EQ(boxes, b.message);
    EXPECT_EQ(pictures_skipped, ++skipped);
  }
  // The last picture shown is still in the grid.
  Rgb8 c = pattern(1, 1);
  EXPECT_EQ(txt[1][1].color, makecol(c.r, c.g, c.b));
}

// A few bytes changed anywhere, or the file cut short: the viewer either
// shows what it loaded or reports the file, and never crashes or hangs.
TEST_F(ViewerTest, DamagedFilesInEveryFormatAreShownOrReported) {
  auto flat = [](int x, int y) { return Rgb8{x < 9 ? 250 : 10, y < 5 ? 200 : 30, x % 3 * 60}; };
  struct Original {
    std::string ext, path;
    bool checksummed;  // every changed byte breaks a checksum, so none is shown
  };
  const std::vector<Original> originals = {
      {"bmp", folder.write("o.bmp", pictures::bmp(20, 15, pattern)), false},
      {"bmp", folder.write("o8.bmp", pictures::bmp_rle8(20, 15, flat)), false},
      {"png", folder.write("o.png", pictures::png(20, 15, pattern)), true},
      {"pcx", save_with_allegro(folder, "o.pcx", 20, 15, pattern), false},
      {"tga", save_with_allegro(folder, "o.tga", 20, 15, pattern), false},
      {"tga", folder.write("or.tga", pictures::tga_rle(20, 15, flat)), false},
      {"lbm", folder.write("o.lbm", pictures::lbm_pbm(20, 15, flat)), false},
  };
  std::mt19937 rng(2024);
  for (const auto& [ext, path, checksummed] : originals) {
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    Bytes original(1 << 16);
    original.resize(fread(original.data(), 1, original.size(), f));
    fclose(f);
    int shown = 0, reported = 0;
    for (int round = 0; round < 300; round++) {
      Bytes damaged = original;
      for (int k = 1 + int(rng() % 4); k > 0; k--) damaged[rng() % damaged.size()] = (unsigned char)rng();
      if (round % 5 == 0) damaged.resize(rng() % damaged.size());
      std::string target = folder.write("damaged." + ext, damaged);
      reset_viewer();
      std::string boxes;
      int result = load(target, &boxes);
      ASSERT_TRUE(result == 0 || result == 1) << path << " round " << round;
      if (result == 1) {
        reported++;
        EXPECT_NE(boxes, "") << path << " round " << round;
        continue;
      }
      shown++;
      EXPECT_EQ(boxes, "");
      for (int x = 0; x < 80; x++)
        for (int y = 0; y < 60; y++)
          ASSERT_NE(std::string("#XPC+-,. ").find(char(txt[x][y].ch)), std::string::npos);
    }
    // Damage is not always fatal, nor always ignored.
    if (!checksummed) {
      EXPECT_GT(shown, 0) << path;
    }
    EXPECT_GT(reported, 0) << path;
  }
}
