/*
 * Builds BMP, TGA, PNG and LBM files in memory from a function that gives the colour at x, y, and
 * writes them into a temporary folder. Encoders with a colour map number the colours as they visit
 * the pixels, so they encode the pixel data first and lay the map down afterwards, though it
 * precedes the data in the file. A pixel may be asked for several times, so the function has to
 * answer the same each time. Damaged files are mostly sound ones patched or cut afterwards.
 * bad_inputs pairs such files with the box each should raise; their paths hold only while the
 * Folder lives.
 */
#include "pictures.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace pictures {

namespace {

// Little-endian, as BMP and TGA want it; bits above the low 16 are dropped, so 0x1234 becomes 34
// 12.
void put16(Bytes& b, unsigned v) {
  b.push_back(v & 0xff);
  b.push_back(v >> 8 & 0xff);
}
void put32(Bytes& b, unsigned long v) {
  for (int i = 0; i < 4; i++) b.push_back(v >> (8 * i) & 0xff);
}
// Big-endian, for the IFF chunks of an LBM: 0x1234 becomes 12 34.
void put16be(Bytes& b, unsigned v) {
  b.push_back(v >> 8 & 0xff);
  b.push_back(v & 0xff);
}
void put32be(Bytes& b, unsigned long v) {
  for (int i = 3; i >= 0; i--) b.push_back(v >> (8 * i) & 0xff);
}

// Overwrites the little-endian 32-bit field at `at`.
void set32(Bytes& b, size_t at, unsigned long v) {
  // Replaces bytes in place and never grows the vector, so at + 4 must not pass its end.
  for (int i = 0; i < 4; i++) b[at + i] = v >> (8 * i) & 0xff;
}

}  // namespace

Bytes bmp(int w, int h, const Pixels& px) { return bmp_any(w, h, px, 24, false, false); }

Bytes bmp_v5(int w, int h, const Pixels& px) {
  // A V5 header is the Windows 3 one and 84 bytes more, left zero here.
  Bytes b = bmp(w, h, px);
  // A 24-bit BMP has no palette, so its pixels start at 14 + 40 = 54 and the extra header bytes go
  // in just there.
  b.insert(b.begin() + 14 + 40, 84, 0);
  // The insertion moved the pixels and lengthened the file, so file size, pixel offset (now 138)
  // and header size are all set again, the first from the new length.
  set32(b, 2, b.size());
  set32(b, 10, 14 + 124);
  set32(b, 14, 124);
  return b;
}

Bytes bmp_claiming(long w, long h) {
  Bytes b = bmp(1, 1, [](int, int) { return Rgb8{9, 9, 9}; });
  // Only width and height change; the other fields and the data stay those of a 1 x 1 picture, so
  // the claim has no pixels behind it.
  set32(b, 18, (unsigned long)w);
  set32(b, 22, (unsigned long)h);
  return b;
}

Bytes png(int w, int h, const Pixels& px) { return png_any(w, h, px, 2, 8, false); }

namespace {

// The colours of a picture of at most 256, gathered as its pixels are asked for.
class Palette {
 public:
  // Keeps a reference to the function, which must outlive the palette.
  explicit Palette(const Pixels& px) : px_(px) {}
  // Returns the colour's index, numbered in order of first appearance: red, blue, red gives 0, 1,
  // 0. A 257th colour throws, since an index has to fit a byte.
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

namespace {

// An IFF FORM of `kind` holding the chunks in order, each padded to an even size.
Bytes iff_form(const char* kind, const std::vector<std::pair<const char*, Bytes>>& chunks) {
  Bytes form(kind, kind + 4);
  for (const auto& [type, data] : chunks) {
    form.insert(form.end(), type, type + 4);
    // The chunk's size leaves out the padding byte added below, while the FORM's size, taken at
    // the end, counts it.
    put32be(form, data.size());
    form.insert(form.end(), data.begin(), data.end());
    if (data.size() % 2) form.push_back(0);
  }
  Bytes b = {'F', 'O', 'R', 'M'};
  put32be(b, form.size());
  b.insert(b.end(), form.begin(), form.end());
  return b;
}

// An LBM's BMHD: w x h at 0, 0, 8 planes, no mask, ByteRun1 when `packed`,
// square pixels.
Bytes lbm_header(int w, int h, bool packed) {
  Bytes bmhd;
  put16be(bmhd, w);
  put16be(bmhd, h);
  put32be(bmhd, 0);
  // In order: planes, masking, compression, and an unused byte.
  bmhd.insert(bmhd.end(), {8, 0, (unsigned char)packed, 0});
  put16be(bmhd, 0);  // transparent colour
  bmhd.insert(bmhd.end(), {1, 1});
  put16be(bmhd, w);
  put16be(bmhd, h);
  return bmhd;
}

// A CMAP of all 256 entries, the picture's colours first.
Bytes lbm_cmap(std::vector<unsigned long> colours) {
  // The new entries are zero, so black. The vector came by value, so the caller's palette keeps
  // its real length.
  colours.resize(256);
  Bytes cmap;
  for (unsigned long v : colours)
    cmap.insert(cmap.end(), {(unsigned char)(v >> 16), (unsigned char)(v >> 8), (unsigned char)v});
  return cmap;
}

// libpng's write callback: the io pointer is the vector that png_any registered, and each piece is
// appended to it.
void png_to_bytes(png_structp png, png_bytep data, png_size_t n) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void png_flush(png_structp) {}

}  // namespace

Bytes lbm_pbm(int w, int h, const Pixels& px) {
  Palette index(px);
  // Rounds up to an even width: 5 gives 6.
  int row = (w + 1) / 2 * 2;
  Bytes body;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < row;) {
      // The padding column counts as index 0 and can join a run of that index at the row's end.
      unsigned char i = x < w ? index(x, y) : 0;
      int n = 1;
      while (x + n < row && n < 128 && (x + n < w ? index(x + n, y) : 0) == i) n++;
      // The count byte is 1 - n modulo 256: n = 3 gives 254, that is -2, for three copies. n = 1
      // gives 0, a literal run of one byte, which comes to the same. The cap of 128 gives 129; one
      // more would give 128, which ByteRun1 treats as no operation.
      body.insert(body.end(), {(unsigned char)(257 - n), i});  // n copies of i
      x += n;
    }
  }
  return iff_form("PBM ", {{"BMHD", lbm_header(w, h, true)}, {"CMAP", lbm_cmap(index.colours)}, {"BODY", body}});
}

Bytes ilbm(int w, int h, const Pixels& px, bool packed, bool padding_set, int cmap_cut) {
  Palette index(px);
  // Bytes in one plane's row, rounded up to 16 pixels: a width of 5 gives 2, of 17 gives 4.
  int row = (w + 15) / 16 * 2;
  Bytes body;
  for (int y = 0; y < h; y++)
    for (int plane = 0; plane < 8; plane++) {
      // Each row is stored as eight plane rows, lowest bit of the index first. With padding_set
      // the columns from w on are set in every plane.
      Bytes bits(row, 0);
      for (int x = 0; x < row * 8; x++) {
        bool set = x < w ? (index(x, y) >> plane & 1) : padding_set;
        if (set) bits[x / 8] |= 0x80 >> (x % 8);
      }
      // A literal run holds at most 128 bytes, so a packed picture may be at most 1024 pixels
      // wide.
      if (packed) body.push_back((unsigned char)(row - 1));  // one literal run
      body.insert(body.end(), bits.begin(), bits.end());
    }
  Bytes cmap = lbm_cmap(index.colours);
  // Cutting one byte leaves 767, an odd size that makes iff_form add its padding byte. The cut
  // must not exceed 768.
  cmap.resize(cmap.size() - cmap_cut);
  return iff_form("ILBM", {{"BMHD", lbm_header(w, h, packed)}, {"CMAP", cmap}, {"BODY", body}});
}

// Needs at least four levels and at most 64 colours. As 37 is odd, k * 37 modulo 64 differs for
// each k below 64, and its three base-4 digits pick the components: k = 3 gives 47, so levels 3, 3
// and 2.
Pixels levelled(const std::vector<int>& levels, int colours) {
  return [levels, colours](int x, int y) {
    int k = (x * 5 + y * 3) % colours;
    int m = k * 37 % 64;  // distinct for distinct k
    return Rgb8{levels[m % 4], levels[m / 4 % 4], levels[m / 16 % 4]};
  };
}

// With a palette, the picture must keep to 2^bits colours; Palette itself objects only past 256.
Bytes bmp_any(int w, int h, const Pixels& px, int bits, bool rle, bool os2) {
  Palette index(px);
  Bytes data;
  // BMP rows are stored bottom row first.
  for (int y = h - 1; y >= 0; y--) {
    size_t start = data.size();
    if (rle) {
      // Runs of equal pixels, each within its row, then the end of the row.
      for (int x = 0; x < w;) {
        unsigned char i = index(x, y);
        int n = 1;
        while (x + n < w && n < 255 && index(x + n, y) == i) n++;
        // At 4 bits a run alternates between the byte's two halves, so both hold the same index.
        data.insert(data.end(), {(unsigned char)n, bits == 4 ? (unsigned char)(i << 4 | i) : i});
        x += n;
      }
      data.insert(data.end(), {0, 0});
      continue;
    }
    if (bits <= 8) {
      // One byte takes 8 / bits pixels, the leftmost in the highest bits: at 4 bits, indexes 1 and
      // 2 make 0x12. Places past the row's end stay zero.
      for (int x = 0; x < w; x += 8 / bits) {
        unsigned char byte = 0;
        for (int k = 0; k < 8 / bits; k++)
          if (x + k < w) byte |= index(x + k, y) << (8 - bits * (k + 1));
        data.push_back(byte);
      }
    } else {
      for (int x = 0; x < w; x++) {
        Rgb8 c = px(x, y);
        if (bits == 16) {
          // Five bits a component, red highest: pure red gives 0x7C00. The top bit is unused.
          put16(data, (c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3);
        } else {
          data.insert(data.end(), {(unsigned char)c.b, (unsigned char)c.g, (unsigned char)c.r});
          if (bits == 32) data.push_back(0);
        }
      }
    }
    while ((data.size() - start) % 4) data.push_back(0);
  }
  // Changes the final 0, 0 to 0, 1, so a run-length picture needs at least one row.
  if (rle) data.back() = 1;  // the last end of row becomes the end of the picture
  Bytes palette;
  if (bits <= 8) {
    // Fills the palette to its full size, because the header's count of colours used is written as
    // 0, which means 2^bits entries.
    index.colours.resize(size_t(1) << bits);
    for (unsigned long v : index.colours) {
      // Entries are blue, green, red, with a fourth zero byte only under the Windows header.
      palette.insert(palette.end(), {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16)});
      if (!os2) palette.push_back(0);
    }
  }
  unsigned header = os2 ? 12 : 40;
  // With 8 bits and the Windows header this is 14 + 40 + 1024 = 1078.
  unsigned offset = 14 + header + palette.size();
  Bytes b = {'B', 'M'};
  put32(b, offset + data.size());
  put32(b, 0);
  put32(b, offset);
  put32(b, header);
  if (os2) {
    put16(b, w);
    put16(b, h);
    put16(b, 1);
    put16(b, bits);
  } else {
    put32(b, w);
    put32(b, h);
    put16(b, 1);
    put16(b, bits);
    put32(b, rle ? (bits == 8 ? 1 : 2) : 0);
    put32(b, data.size());
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
  }
  b.insert(b.end(), palette.begin(), palette.end());
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes tga_any(int w, int h, const Pixels& px, int type, int bits, bool rle) {
  Palette index(px);
  // The pixel's bytes as stored in the file. The run search compares these, so colours that differ
  // only in dropped bits count as equal.
  auto pixel = [&](int x, int y) {
    Rgb8 c = px(x, y);
    Bytes p;
    if (type == 1) {
      p.push_back(index(x, y));
    } else if (type == 3) {
      // Grey takes the red component alone.
      p.push_back(c.r);
    } else if (bits <= 16) {
      put16(p, (c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3 | (bits == 16 ? 0x8000 : 0));
    } else {
      p.insert(p.end(), {(unsigned char)c.b, (unsigned char)c.g, (unsigned char)c.r});
      if (bits == 32) p.push_back(255);
    }
    return p;
  };
  Bytes data;
  auto put = [&](int x, int y) {
    Bytes p = pixel(x, y);
    data.insert(data.end(), p.begin(), p.end());
  };
  for (int row = 0; row < h; row++) {
    // The row order must agree with the 0x20 flag in the header's last byte.
    int y = rle ? row : h - 1 - row;
    if (!rle) {
      for (int x = 0; x < w; x++) put(x, y);
      continue;
    }
    // Run-length packets for runs of equal pixels, raw packets between them.
    for (int x = 0; x < w;) {
      // Tells whether a run starts at a; false at the row's last pixel.
      auto same = [&](int a) { return a + 1 < w && pixel(a, y) == pixel(a + 1, y); };
      int n = 1;
      while (x + n < w && n < 128 && pixel(x + n, y) == pixel(x, y)) n++;
      if (n > 1) {
        // The high bit marks a run and the rest is the count less one: three equal pixels give
        // 0x82, then the pixel once.
        data.push_back((unsigned char)(0x80 | (n - 1)));
        put(x, y);
        x += n;
        continue;
      }
      // Pixel x is known to start no run, so it is taken unchecked. The packet stops before the
      // next run: A B B becomes a raw packet of A, then a run of two B.
      int raw = 1;
      while (x + raw < w && raw < 128 && !same(x + raw)) raw++;
      data.push_back((unsigned char)(raw - 1));
      for (int k = 0; k < raw; k++) put(x + k, y);
      x += raw;
    }
  }
  Bytes map;
  for (unsigned long v : index.colours)
    map.insert(map.end(), {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16)});
  // Run-length types are the plain ones plus 8, so 2 becomes 10.
  Bytes b = {0, (unsigned char)(type == 1), (unsigned char)(type + (rle ? 8 : 0))};
  put16(b, 0);
  put16(b, type == 1 ? map.size() / 3 : 0);
  b.push_back(type == 1 ? 24 : 0);
  put16(b, 0);
  put16(b, 0);
  put16(b, w);
  put16(b, h);
  b.push_back(type == 2 ? bits : 8);
  b.push_back(rle ? 0x20 : 0);  // top row first, or bottom row first
  b.insert(b.end(), map.begin(), map.end());
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes png_any(int w, int h, const Pixels& px, int type, int depth, bool interlaced) {
  Palette index(px);
  std::vector<Bytes> rows(h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      Rgb8 c = px(x, y);
      std::vector<int> v;
      if (type == 0) v = {c.r};
      if (type == 2) v = {c.r, c.g, c.b};
      if (type == 3) v = {index(x, y)};
      if (type == 6) v = {c.r, c.g, c.b, 255};
      // At 16 bits a channel each value is written twice: v * 257.
      for (int component : v)
        for (int k = 0; k < depth / 8; k++) rows[y].push_back((unsigned char)component);
    }
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // An error in the libpng calls below jumps back here and leaves as an exception.
  if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng failed");
  png_set_write_fn(png, &out, png_to_bytes, png_flush);
  png_set_IHDR(png, info, w, h, depth, type, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (unsigned long v : index.colours)
    palette.push_back({(png_byte)(v >> 16), (png_byte)(v >> 8), (png_byte)v});
  if (type == 3) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  std::vector<png_bytep> pointers;
  // These point into the rows, which must not change until png_write_png has returned.
  for (Bytes& r : rows) pointers.push_back(r.data());
  png_set_rows(png, info, pointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

Folder::Folder() {
  std::string templ = (std::filesystem::temp_directory_path() / "glyphview-XXXXXX").string();
  // mkdtemp replaces the X's in the string itself, so templ then holds the real path.
  if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = templ;
}

Folder::~Folder() {
  std::error_code ignored;
  // This overload hands a failure back as a code, so a failed removal raises no filesystem error
  // in the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string Folder::write(const std::string& name, const Bytes& bytes) const {
  std::string p = file(name);
  FILE* f = std::fopen(p.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + p);
  // An empty vector still leaves an empty file, made by the fopen above.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return p;
}

std::vector<BadInput> bad_inputs(const Folder& folder) {
  auto grey = [](int, int) { return Rgb8{128, 128, 128}; };
  std::vector<BadInput> list;
  auto cannot_open = [&](const std::string& what, const std::string& path) {
    // The message repeats the path as it is, so % signs in a name must reach the box unchanged.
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
  // Takes off the closing IEND chunk, 12 bytes long, and 18 bytes before it.
  cut.resize(cut.size() - 30);
  cannot_open("a truncated PNG", folder.write("cut.png", cut));
  // The bytes are a sound BMP; only the name is at odds with them.
  cannot_open("an extension with no loader", folder.write("picture.gif", bmp(4, 3, grey)));
  cannot_open("a missing path with % signs", folder.file("100%s%d%n.bmp"));
  // Files that Allegro's own loaders crash on, corrupt their heap over, or
  // spend seconds on. The padding bits have the loader write past its
  // buffer and free what it never allocated: the sanitizer in the loader
  // process stops it there (where nothing notices, the loader shows the
  // picture and its damage ends with its process).
  cannot_open("an ILBM whose rows' padding bits are set",
              folder.write("padded.lbm", ilbm(5, 3, grey, false, true)));
  Bytes map15 = tga_any(4, 3, grey, 1, 8, true);
  map15[7] = 15;  // one map entry of 15 bits, so two bytes, not three
  // The header has 18 bytes, so this drops the third byte of the map's single entry and the
  // packets follow straight after two.
  map15.erase(map15.begin() + 18 + 2);
  cannot_open("a run-length TGA with a 15-bit colour map", folder.write("map15.tga", map15));
  Bytes far = bmp(4, 3, grey);
  far[10] = far[11] = far[12] = 0xff;
  far[13] = 0x7f;  // pixel data at offset 0x7FFFFFFF
  cannot_open("a BMP whose pixel data lie 2 GB in", folder.write("far.bmp", far));
  cannot_open("an LBM whose CMAP chunk has an odd size",
              folder.write("oddmap.lbm", ilbm(5, 3, grey, false, false, 1)));
  std::string fifo = folder.file("fifo.bmp");
  // Opening a FIFO to read normally blocks until a writer comes, and none does here.
  mkfifo(fifo.c_str(), 0600);
  cannot_open("a FIFO that nothing writes to", fifo);
  // A size the loader cannot allocate fails the load before any size is known.
  cannot_open("a BMP header claiming 100000 x 100000 pixels",
              folder.write("huge.bmp", bmp_claiming(100000, 100000)));
  // The width is exactly the 80 allowed, so game_init's width check passes and the box is about
  // the height.
  list.push_back({"a BMP header claiming 80 x 40000 pixels",
                  folder.write("tall.bmp", bmp_claiming(80, 40000)),
                  "Image height is too big, 60 is max."});
  return list;
}

}  // namespace pictures
