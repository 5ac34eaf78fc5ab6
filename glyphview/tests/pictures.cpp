#include "pictures.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace pictures {

namespace {

void put16(Bytes& b, unsigned v) {
  b.push_back(v & 0xff);
  b.push_back(v >> 8 & 0xff);
}
void put32(Bytes& b, unsigned long v) {
  for (int i = 0; i < 4; i++) b.push_back(v >> (8 * i) & 0xff);
}
void put16be(Bytes& b, unsigned v) {
  b.push_back(v >> 8 & 0xff);
  b.push_back(v & 0xff);
}
void put32be(Bytes& b, unsigned long v) {
  for (int i = 3; i >= 0; i--) b.push_back(v >> (8 * i) & 0xff);
}

Bytes bmp_with_header(int w, int h, const Pixels& px, unsigned header_size) {
  int row = (3 * w + 3) / 4 * 4;
  Bytes data;
  for (int y = h - 1; y >= 0; y--) {
    for (int x = 0; x < w; x++) {
      Rgb8 c = px(x, y);
      data.push_back(c.b);
      data.push_back(c.g);
      data.push_back(c.r);
    }
    data.resize(data.size() + row - 3 * w);
  }
  Bytes b = {'B', 'M'};
  unsigned offset = 14 + header_size;
  put32(b, offset + data.size());
  put32(b, 0);
  put32(b, offset);
  put32(b, header_size);
  put32(b, (unsigned long)w);
  put32(b, (unsigned long)h);
  put16(b, 1);
  put16(b, 24);
  put32(b, 0);  // no compression
  put32(b, data.size());
  put32(b, 2835);
  put32(b, 2835);
  put32(b, 0);
  put32(b, 0);
  b.resize(14 + header_size);  // a V5 header's extra fields stay zero
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

void chunk(Bytes& b, const char* type, const Bytes& data) {
  put32be(b, data.size());
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  b.insert(b.end(), body.begin(), body.end());
  put32be(b, crc32(0, body.data(), body.size()));
}

}  // namespace

Bytes bmp(int w, int h, const Pixels& px) { return bmp_with_header(w, h, px, 40); }
Bytes bmp_v5(int w, int h, const Pixels& px) { return bmp_with_header(w, h, px, 124); }

Bytes bmp_claiming(long w, long h) {
  Bytes b = bmp_with_header(1, 1, [](int, int) { return Rgb8{9, 9, 9}; }, 40);
  for (int i = 0; i < 4; i++) {
    b[18 + i] = (unsigned long)w >> (8 * i) & 0xff;
    b[22 + i] = (unsigned long)h >> (8 * i) & 0xff;
  }
  return b;
}

Bytes png(int w, int h, const Pixels& px) {
  Bytes raw;
  for (int y = 0; y < h; y++) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < w; x++) {
      Rgb8 c = px(x, y);
      raw.push_back(c.r);
      raw.push_back(c.g);
      raw.push_back(c.b);
    }
  }
  uLongf size = compressBound(raw.size());
  Bytes packed(size);
  if (compress(packed.data(), &size, raw.data(), raw.size()) != Z_OK)
    throw std::runtime_error("zlib failed");
  packed.resize(size);
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes ihdr;
  put32be(ihdr, w);
  put32be(ihdr, h);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB
  chunk(b, "IHDR", ihdr);
  chunk(b, "IDAT", packed);
  chunk(b, "IEND", {});
  return b;
}

Bytes tga_rle(int w, int h, const Pixels& px) {
  Bytes b = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  put16(b, w);
  put16(b, h);
  b.push_back(24);
  b.push_back(0x20);  // top row first
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w;) {
      Rgb8 c = px(x, y);
      int n = 1;
      while (x + n < w && n < 128) {
        Rgb8 d = px(x + n, y);
        if (d.r != c.r || d.g != c.g || d.b != c.b) break;
        n++;
      }
      b.insert(b.end(), {(unsigned char)(0x80 | (n - 1)), (unsigned char)c.b, (unsigned char)c.g,
                         (unsigned char)c.r});
      x += n;
    }
  }
  return b;
}

namespace {

// The colours of a picture of at most 256, gathered as its pixels are asked for.
class Palette {
 public:
  explicit Palette(const Pixels& px) : px_(px) {}
  unsigned char operator()(int x, int y) {
    Rgb8 c = px_(x, y);
    unsigned long v = (unsigned long)c.r << 16 | c.g << 8 | c.b;
    for (size_t i = 0; i < colours.size(); i++)
      if (colours[i] == v) return (unsigned char)i;
    if (colours.size() == 256) throw std::runtime_error("more than 256 colours");
    colours.push_back(v);
    return (unsigned char)(colours.size() - 1);
  }
  std::vector<unsigned long> colours;  // 0xRRGGBB

 private:
  const Pixels& px_;
};

}  // namespace

Bytes bmp_rle8(int w, int h, const Pixels& px) {
  Palette index(px);
  const std::vector<unsigned long>& palette = index.colours;
  Bytes data;
  for (int y = h - 1; y >= 0; y--) {
    for (int x = 0; x < w;) {
      unsigned char i = index(x, y);
      int n = 1;
      while (x + n < w && n < 255 && index(x + n, y) == i) n++;
      data.insert(data.end(), {(unsigned char)n, i});
      x += n;
    }
    data.insert(data.end(), {0, 0});
  }
  data.back() = 1;  // the last end of line becomes the end of the picture
  Bytes b = {'B', 'M'};
  unsigned offset = 14 + 40 + 4 * palette.size();
  put32(b, offset + data.size());
  put32(b, 0);
  put32(b, offset);
  put32(b, 40);
  put32(b, w);
  put32(b, h);
  put16(b, 1);
  put16(b, 8);
  put32(b, 1);  // RLE8
  put32(b, data.size());
  put32(b, 2835);
  put32(b, 2835);
  put32(b, palette.size());
  put32(b, 0);
  for (unsigned long v : palette) put32(b, v);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes lbm_pbm(int w, int h, const Pixels& px) {
  Palette index(px);
  int row = (w + 1) / 2 * 2;
  Bytes body;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < row;) {
      unsigned char i = x < w ? index(x, y) : 0;
      int n = 1;
      while (x + n < row && n < 128 && (x + n < w ? index(x + n, y) : 0) == i) n++;
      body.insert(body.end(), {(unsigned char)(257 - n), i});  // n copies of i
      x += n;
    }
  }
  Bytes bmhd;
  put16be(bmhd, w);
  put16be(bmhd, h);
  put32be(bmhd, 0);                        // placed at 0, 0
  bmhd.insert(bmhd.end(), {8, 0, 1, 0});   // 8 planes, no mask, ByteRun1
  put16be(bmhd, 0);                        // transparent colour
  bmhd.insert(bmhd.end(), {1, 1});         // square pixels
  put16be(bmhd, w);
  put16be(bmhd, h);
  Bytes cmap;
  for (unsigned long v : index.colours)
    cmap.insert(cmap.end(), {(unsigned char)(v >> 16), (unsigned char)(v >> 8), (unsigned char)v});
  Bytes form = {'P', 'B', 'M', ' '};
  auto add_chunk = [&](const char* type, const Bytes& data) {
    form.insert(form.end(), type, type + 4);
    put32be(form, data.size());
    form.insert(form.end(), data.begin(), data.end());
    if (data.size() % 2) form.push_back(0);
  };
  add_chunk("BMHD", bmhd);
  add_chunk("CMAP", cmap);
  add_chunk("BODY", body);
  Bytes b = {'F', 'O', 'R', 'M'};
  put32be(b, form.size());
  b.insert(b.end(), form.begin(), form.end());
  return b;
}

Folder::Folder() {
  std::string templ = (std::filesystem::temp_directory_path() / "glyphview-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = templ;
}

Folder::~Folder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string Folder::write(const std::string& name, const Bytes& bytes) const {
  std::string p = file(name);
  FILE* f = std::fopen(p.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + p);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return p;
}

std::vector<BadInput> bad_inputs(const Folder& folder) {
  auto grey = [](int, int) { return Rgb8{128, 128, 128}; };
  std::vector<BadInput> list;
  auto cannot_open = [&](const std::string& what, const std::string& path) {
    list.push_back({what, path, "Could not open " + path});
  };
  cannot_open("a missing file", folder.file("missing.bmp"));
  cannot_open("an empty file", folder.write("empty.png", {}));
  std::string dir = folder.file("folder.bmp");
  mkdir(dir.c_str(), 0700);
  cannot_open("a directory", dir);
  std::string text = "just some words, not a picture\n";
  cannot_open("a text file", folder.write("notes.pcx", Bytes(text.begin(), text.end())));
  // Its bytes, read as a TGA header, claim a picture 25714 pixels wide.
  cannot_open("a text file named as a TGA", folder.write("notes.tga", Bytes(text.begin(), text.end())));
  // Unreadable whatever size it gives: not reported as too wide.
  cannot_open("a BMP with a V5 header, 100 pixels wide", folder.write("v5.bmp", bmp_v5(100, 3, grey)));
  Bytes cut = png(8, 8, grey);
  cut.resize(cut.size() - 30);
  cannot_open("a truncated PNG", folder.write("cut.png", cut));
  cannot_open("an extension with no loader", folder.write("picture.gif", bmp(4, 3, grey)));
  cannot_open("a missing path with % signs", folder.file("100%s%d%n.bmp"));
  // Run-length data that would have Allegro's loader write past its buffers.
  Bytes crossing = tga_rle(4, 2, grey);
  crossing.resize(18);
  crossing.insert(crossing.end(), {0x87, 128, 128, 128});  // one packet over both lines
  cannot_open("a run-length TGA whose packet runs past its line", folder.write("cross.tga", crossing));
  Bytes overrun = bmp_rle8(4, 2, grey);
  overrun[overrun.size() - 8] = 40;  // the first run: 40 pixels in a row of 4
  cannot_open("a run-length BMP whose run runs past its row", folder.write("overrun.bmp", overrun));
  cannot_open("a PBM of odd width, whose padded rows the loader would copy past the picture",
              folder.write("odd.lbm", lbm_pbm(5, 3, grey)));
  list.push_back({"a BMP header claiming 100000 x 100000 pixels",
                  folder.write("huge.bmp", bmp_claiming(100000, 100000)),
                  "Image width is too big, 80 is max."});
  list.push_back({"a BMP header claiming 80 x 40000 pixels",
                  folder.write("tall.bmp", bmp_claiming(80, 40000)),
                  "Image height is too big, 60 is max."});
  return list;
}

}  // namespace pictures
