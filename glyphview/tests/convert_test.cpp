// Loading a picture into the grid: the brightness ramp, the pixel colours,
// the size limits and their boxes, every format read, and bad files.
#include <dirent.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <tuple>
#include <vector>

#include "fixture.h"
#include "picture_loader.h"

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

// Writes `w` x `h` pixels of `px` through Allegro's own writer for the
// file's extension, from a bitmap of colour depth `depth` (8: a palette of
// the picture's colours).
std::string save_with_allegro(const pictures::Folder& folder, const std::string& name, int w, int h,
                              const pictures::Pixels& px, int depth = 32) {
  BITMAP* bmp = create_bitmap_ex(depth, w, h);
  PALETTE pal = {};
  int colours = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      Rgb8 c = px(x, y);
      if (depth != 8) {
        putpixel(bmp, x, y, makecol_depth(depth, c.r, c.g, c.b));
        continue;
      }
      RGB entry = {(unsigned char)(c.r >> 2), (unsigned char)(c.g >> 2), (unsigned char)(c.b >> 2), 0};
      int i = 0;
      while (i < colours && (pal[i].r != entry.r || pal[i].g != entry.g || pal[i].b != entry.b)) i++;
      if (i == colours) pal[colours++] = entry;
      putpixel(bmp, x, y, i);
    }
  std::string path = folder.file(name);
  EXPECT_EQ(save_bitmap(path.c_str(), bmp, pal), 0) << path;
  destroy_bitmap(bmp);
  return path;
}

// The descriptors this process has open.
int open_descriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) n++;
    closedir(d);
  }
  return n;
}

// Whether the grid holds exactly the picture `px` of w x h in its top-left
// corner, every other cell empty; the first cell that differs otherwise.
::testing::AssertionResult grid_holds(int w, int h, const pictures::Pixels& px) {
  for (int x = 0; x < MAX_W; x++)
    for (int y = 0; y < MAX_H; y++) {
      txt_cell want = {' ', 0};
      if (x < w && y < h) {
        Rgb8 c = px(x, y);
        want = {ramp_glyph(c.r + c.g + c.b), makecol(c.r, c.g, c.b)};
      }
      if (txt[x][y].ch != want.ch || txt[x][y].color != want.color)
        return ::testing::AssertionFailure()
               << "cell " << x << "," << y << " holds '" << txt[x][y].ch << "' in " << std::hex
               << txt[x][y].color << ", not '" << want.ch << "' in " << want.color;
    }
  return ::testing::AssertionSuccess();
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

TEST_F(ViewerTest, EveryKindOfPictureTheLoaderReadsIsShownCellExact) {
  using pictures::levelled;
  // Colours each kind holds exactly: 8 bits a component, a palette's 6, 5
  // (which a 16-bit BMP widens to 6 for green on the way).
  const pictures::Pixels rich = pattern, two = levelled({0, 65, 130, 255}, 2),
                         sixteen = levelled({0, 65, 130, 255}, 16),
                         many = levelled({0, 65, 130, 255}, 64), five = levelled({0, 24, 231, 255}, 64);
  const pictures::Pixels grey = [many](int x, int y) {  // a TGA's grey goes through a palette
    int v = many(x, y).r;
    return Rgb8{v, v, v};
  };
  const int w = 13, h = 7;  // an odd width, so that rows are padded
  struct Kind {
    std::string what, name;
    pictures::Bytes bytes;
    pictures::Pixels px;
  };
  const std::vector<Kind> kinds = {
      {"BMP, 1 bit", "b1.bmp", pictures::bmp_any(w, h, two, 1), two},
      {"BMP, 4 bits", "b4.bmp", pictures::bmp_any(w, h, sixteen, 4), sixteen},
      {"BMP, 8 bits", "b8.bmp", pictures::bmp_any(w, h, many, 8), many},
      {"BMP, 16 bits", "b16.bmp", pictures::bmp_any(w, h, five, 16), five},
      {"BMP, 24 bits", "b24.bmp", pictures::bmp_any(w, h, rich, 24), rich},
      {"BMP, 32 bits", "b32.bmp", pictures::bmp_any(w, h, rich, 32), rich},
      {"BMP, RLE4", "r4.bmp", pictures::bmp_any(w, h, sixteen, 4, true), sixteen},
      {"BMP, RLE8", "r8.bmp", pictures::bmp_any(w, h, many, 8, true), many},
      {"BMP, OS/2 header, 8 bits", "o8.bmp", pictures::bmp_any(w, h, many, 8, false, true), many},
      {"BMP, OS/2 header, 24 bits", "o24.bmp", pictures::bmp_any(w, h, rich, 24, false, true), rich},
      {"BMP, upper-case extension", "UP.BMP", pictures::bmp(w, h, rich), rich},
      {"TGA, colour-mapped", "m.tga", pictures::tga_any(w, h, many, 1, 8, false), many},
      {"TGA, colour-mapped, run-length", "mr.tga", pictures::tga_any(w, h, many, 1, 8, true), many},
      {"TGA, grey", "g.tga", pictures::tga_any(w, h, grey, 3, 8, false), grey},
      {"TGA, grey, run-length", "gr.tga", pictures::tga_any(w, h, grey, 3, 8, true), grey},
      {"TGA, 15 bits", "t15.tga", pictures::tga_any(w, h, five, 2, 15, false), five},
      {"TGA, 15 bits, run-length", "t15r.tga", pictures::tga_any(w, h, five, 2, 15, true), five},
      {"TGA, 16 bits", "t16.tga", pictures::tga_any(w, h, five, 2, 16, false), five},
      {"TGA, 16 bits, run-length", "t16r.tga", pictures::tga_any(w, h, five, 2, 16, true), five},
      {"TGA, 24 bits", "t24.tga", pictures::tga_any(w, h, rich, 2, 24, false), rich},
      {"TGA, 24 bits, run-length", "t24r.tga", pictures::tga_any(w, h, rich, 2, 24, true), rich},
      {"TGA, 32 bits", "t32.tga", pictures::tga_any(w, h, rich, 2, 32, false), rich},
      {"TGA, 32 bits, run-length", "t32r.tga", pictures::tga_any(w, h, rich, 2, 32, true), rich},
      {"PNG, grey", "g.png", pictures::png_any(w, h, grey, 0, 8), grey},
      {"PNG, palette", "p.png", pictures::png_any(w, h, many, 3, 8), many},
      {"PNG, RGB", "c.png", pictures::png_any(w, h, rich, 2, 8), rich},
      {"PNG, RGBA", "a.png", pictures::png_any(w, h, rich, 6, 8), rich},
      {"PNG, 16 bits a channel", "c16.png", pictures::png_any(w, h, rich, 2, 16), rich},
      {"PNG, interlaced", "i.png", pictures::png_any(w, h, rich, 2, 8, true), rich},
      {"PNG, % signs in its path", "100%s%n.png", pictures::png(w, h, rich), rich},
      {"ILBM", "i.lbm", pictures::ilbm(w, h, many, false), many},
      {"ILBM, ByteRun1", "ip.lbm", pictures::ilbm(w, h, many, true), many},
      {"PBM, even width", "p.lbm", pictures::lbm_pbm(w + 1, h, many), many},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    reset_viewer();
    std::string boxes;
    ASSERT_EQ(load(folder.write(k.name, k.bytes), &boxes), 0) << boxes;
    EXPECT_EQ(boxes, "");
    EXPECT_TRUE(grid_holds(k.name == "p.lbm" ? w + 1 : w, h, k.px));
  }
  // Written by Allegro itself: PCX at 8 and 24 bits.
  for (int depth : {8, 32}) {
    SCOPED_TRACE("PCX from a bitmap of depth " + std::to_string(depth));
    reset_viewer();
    const pictures::Pixels& px = depth == 8 ? many : rich;
    ASSERT_EQ(load(save_with_allegro(folder, "x.pcx", w, h, px, depth)), 0);
    EXPECT_TRUE(grid_holds(w, h, px));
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

// Each within the loader's time limit, with no loader left behind.
TEST_F(ViewerTest, BadFilesAreReportedInTheirBoxAndSkipped) {
  ASSERT_EQ(load(folder.write("first.bmp", pictures::bmp(2, 2, pattern))), 0);
  std::vector<pictures::BadInput> bad = pictures::bad_inputs(folder);
  int skipped = 0;
  for (const pictures::BadInput& b : bad) {
    SCOPED_TRACE(b.what);
    std::string boxes;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(load(b.path, &boxes), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(LoadLimits().milliseconds + 500));
    EXPECT_EQ(boxes, b.message);
    EXPECT_EQ(pictures_skipped, ++skipped);
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a loader is left";
    EXPECT_EQ(errno, ECHILD);
  }
  // The last picture shown is still in the grid.
  EXPECT_TRUE(grid_holds(2, 2, pattern));
}

// A few bytes changed anywhere, or the file cut short: the viewer either
// shows what the loader made of it, glyph for colour, or reports the file,
// and leaves no process or descriptor behind; the next picture is exact.
TEST_F(ViewerTest, DamagedFilesInEveryFormatAreShownOrReported) {
  auto flat = [](int x, int y) { return Rgb8{x < 9 ? 250 : 10, y < 5 ? 200 : 30, x % 3 * 60}; };
  struct Original {
    std::string ext, path;
    bool checksummed;  // every changed byte breaks a checksum, so none is shown
  };
  const std::vector<Original> originals = {
      {"bmp", folder.write("o.bmp", pictures::bmp(20, 15, pattern)), false},
      {"bmp", folder.write("o8.bmp", pictures::bmp_any(20, 15, flat, 8, true)), false},
      {"png", folder.write("o.png", pictures::png(20, 15, pattern)), true},
      {"pcx", save_with_allegro(folder, "o.pcx", 20, 15, pattern), false},
      {"tga", save_with_allegro(folder, "o.tga", 20, 15, pattern), false},
      {"tga", folder.write("or.tga", pictures::tga_any(20, 15, flat, 2, 24, true)), false},
      {"lbm", folder.write("o.lbm", pictures::lbm_pbm(20, 15, flat)), false},
  };
  const std::string known = folder.write("known.bmp", pictures::bmp(20, 15, pattern));
  const int descriptors = open_descriptors();
  std::mt19937 rng(2024);
  int shown = 0, reported = 0;
  for (const auto& [ext, path, checksummed] : originals) {
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    Bytes original(1 << 16);
    original.resize(fread(original.data(), 1, original.size(), f));
    fclose(f);
    int shown_before = shown;
    for (int round = 0; round < 60; round++) {
      SCOPED_TRACE(path + " round " + std::to_string(round));
      Bytes damaged = original;
      for (int k = 1 + int(rng() % 4); k > 0; k--) damaged[rng() % damaged.size()] = (unsigned char)rng();
      if (round % 5 == 0) damaged.resize(rng() % damaged.size());
      std::string target = folder.write("damaged." + ext, damaged);
      reset_viewer();
      std::string boxes;
      int result = load(target, &boxes);
      ASSERT_TRUE(result == 0 || result == 1);
      if (result == 1) {
        reported++;
        EXPECT_NE(boxes, "");
        continue;
      }
      shown++;
      EXPECT_EQ(boxes, "");
      // Each filled cell's glyph is the one for its colour, and the filled
      // cells form the picture's rectangle at the top left.
      int w = 0, h = 0;
      while (w < MAX_W && txt[w][0].ch != ' ') w++;
      while (h < MAX_H && txt[0][h].ch != ' ') h++;
      for (int x = 0; x < MAX_W; x++)
        for (int y = 0; y < MAX_H; y++) {
          int c = txt[x][y].color;
          char want = x < w && y < h ? ramp_glyph(getr(c) + getg(c) + getb(c)) : ' ';
          ASSERT_EQ(txt[x][y].ch, want) << "cell " << x << "," << y;
        }
    }
    if (!checksummed) {
      EXPECT_GT(shown, shown_before) << path << ": damage is not always fatal";
    }
  }
  EXPECT_GT(reported, 0) << "nor always ignored";
  EXPECT_EQ(open_descriptors(), descriptors);
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a loader is left";
  EXPECT_EQ(errno, ECHILD);
  reset_viewer();
  ASSERT_EQ(load(known), 0);
  EXPECT_TRUE(grid_holds(20, 15, pattern));
}
