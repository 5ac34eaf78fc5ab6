#include "picture_check.h"

#include <png.h>
#include <strings.h>
#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Pictures of 80 x 60 need a few kilobytes; anything far beyond that is not
// read in full, and data past this point counts as missing.
const size_t max_read = 16 * 1024 * 1024;

struct Reader {
  const Bytes& d;
  bool has(size_t at, size_t n) const { return at <= d.size() && n <= d.size() - at; }
  unsigned u8(size_t at) const { return d[at]; }
  unsigned le16(size_t at) const { return d[at] | d[at + 1] << 8; }
  unsigned long le32(size_t at) const {
    return d[at] | (unsigned long)d[at + 1] << 8 | (unsigned long)d[at + 2] << 16 |
           (unsigned long)d[at + 3] << 24;
  }
  long long le32s(size_t at) const { return (int)(unsigned)le32(at); }
  unsigned be16(size_t at) const { return d[at] << 8 | d[at + 1]; }
  unsigned long be32(size_t at) const {
    return (unsigned long)d[at] << 24 | (unsigned long)d[at + 1] << 16 |
           (unsigned long)d[at + 2] << 8 | d[at + 3];
  }
};

// ---- BMP: Windows 3 and OS/2 headers ----

bool bmp_size(const Reader& r, long long* w, long long* h) {
  if (!r.has(0, 26) || r.d[0] != 'B' || r.d[1] != 'M') return false;
  unsigned long header = r.le32(14);
  if (header == 12) {
    *w = r.le16(18);
    *h = r.le16(20);
    return true;
  }
  if (header != 40 || !r.has(0, 30)) return false;  // the loader reads no other header
  *w = r.le32s(18);
  *h = r.le32s(22);
  return true;
}

// Run-length data, 8 or 4 bits a pixel: every run and every jump must stay
// within the picture, and the data must end with its end-of-picture mark.
bool bmp_rle_sound(const Reader& r, size_t at, long long w, long long h, int bits) {
  long long x = 0, y = 0;
  for (;;) {
    if (!r.has(at, 2)) return false;
    unsigned count = r.u8(at), value = r.u8(at + 1);
    at += 2;
    if (count > 0) {
      if (y >= h || x + count > w) return false;
      x += count;
    } else if (value == 0) {  // end of line
      x = 0;
      y++;
    } else if (value == 1) {  // end of picture
      return true;
    } else if (value == 2) {  // jump
      if (!r.has(at, 2)) return false;
      x += r.u8(at);
      y += r.u8(at + 1);
      at += 2;
      if (x > w || y >= h) return false;
    } else {  // `value` literal pixels, padded to a whole 16-bit word
      if (y >= h || x + value > w) return false;
      size_t bytes = bits == 8 ? value : (value + 1) / 2;
      bytes += bytes & 1;
      if (!r.has(at, bytes)) return false;
      at += bytes;
      x += value;
    }
  }
}

bool bmp_sound(const Reader& r, long long w, long long h) {
  unsigned long header = r.le32(14);
  unsigned long offset = r.le32(10);
  unsigned bits = 0;
  unsigned long compression = 0, colours = 0;
  if (header == 12) {
    bits = r.le16(24);
  } else if (header == 40 && r.has(0, 54)) {
    bits = r.le16(28);
    compression = r.le32(30);
    colours = r.le32(46);
  } else {
    return false;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (colours > 256 || (bits <= 8 && colours > (1ul << bits))) return false;
  switch (compression) {
    case 0:
      return true;
    case 1:
      return bits == 8 && bmp_rle_sound(r, offset, w, h, 8);
    case 2:
      return bits == 4 && bmp_rle_sound(r, offset, w, h, 4);
    case 3:
      return bits == 16 || bits == 32;
    default:
      return false;
  }
}

// ---- PCX ----

// The loader reads 8 bits a pixel in one plane (a palette) or three (red,
// green and blue) and refuses the rest.
bool pcx_size(const Reader& r, long long* w, long long* h) {
  if (!r.has(0, 128) || r.d[0] != 10) return false;
  unsigned bits = r.u8(3), planes = r.u8(65);
  if (bits != 8 || (planes != 1 && planes != 3)) return false;
  *w = (long long)r.le16(8) - r.le16(4) + 1;
  *h = (long long)r.le16(10) - r.le16(6) + 1;
  return true;
}

bool pcx_sound(const Reader& r, long long w, long long) { return r.le16(66) >= w; }

// ---- TGA ----

// The kinds of picture the loader reads: colour-mapped, true-colour and
// grey, each plain or run-length.
bool tga_header(const Reader& r) {
  unsigned map_type = r.u8(1), type = r.u8(2);
  unsigned map_first = r.le16(3), map_length = r.le16(5), map_bits = r.u8(7);
  unsigned bits = r.u8(16);
  if (map_type > 1) return false;
  if (map_type == 1) {
    if (map_first + map_length > 256) return false;
    if (map_bits != 15 && map_bits != 16 && map_bits != 24 && map_bits != 32) return false;
  }
  switch (type) {
    case 1:
    case 9:
      if (map_type != 1 || bits != 8) return false;
      break;
    case 2:
    case 10:
      if (bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
      break;
    case 3:
    case 11:
      if (bits != 8) return false;
      break;
    default:
      return false;
  }
  return true;
}

bool tga_size(const Reader& r, long long* w, long long* h) {
  if (!r.has(0, 18) || !tga_header(r)) return false;
  *w = r.le16(12);
  *h = r.le16(14);
  return true;
}

bool tga_sound(const Reader& r, long long w, long long h) {
  unsigned id_length = r.u8(0), map_type = r.u8(1), type = r.u8(2);
  unsigned map_length = r.le16(5), map_bits = r.u8(7);
  unsigned bits = r.u8(16);
  if (type < 9) return true;
  // Run-length data is unpacked a line at a time: no packet may run past
  // the end of its line, and every line must be there.
  size_t at = 18 + id_length + (map_type ? map_length * ((map_bits + 7) / 8) : 0);
  size_t pixel = (bits + 7) / 8;
  for (long long y = 0; y < h; y++) {
    long long left = w;
    while (left > 0) {
      if (!r.has(at, 1)) return false;
      unsigned head = r.u8(at++);
      long long count = (head & 0x7f) + 1;
      if (count > left) return false;
      size_t bytes = head & 0x80 ? pixel : pixel * count;
      if (!r.has(at, bytes)) return false;
      at += bytes;
      left -= count;
    }
  }
  return true;
}

// ---- LBM (IFF ILBM, and PBM: one byte a pixel, rows kept whole) ----

struct LbmChunks {
  bool pbm = false;                             // a PBM form rather than ILBM's planes
  size_t bmhd = 0, cmap = 0, body = 0;          // offsets of the chunks' data, 0 when absent
  unsigned long cmap_size = 0, body_size = 0;
  int bmhds = 0, cmaps = 0, bodies = 0;
};

bool lbm_chunks(const Reader& r, LbmChunks* c) {
  if (!r.has(0, 12) || std::memcmp(&r.d[0], "FORM", 4) != 0) return false;
  c->pbm = std::memcmp(&r.d[8], "PBM ", 4) == 0;
  if (!c->pbm && std::memcmp(&r.d[8], "ILBM", 4) != 0) return false;
  size_t at = 12;
  while (r.has(at, 8)) {
    unsigned long size = r.be32(at + 4);
    size_t data = at + 8;
    if (std::memcmp(&r.d[at], "BMHD", 4) == 0) {
      if (size < 20 || !r.has(data, 20)) return false;
      c->bmhd = data;
      c->bmhds++;
    } else if (std::memcmp(&r.d[at], "CMAP", 4) == 0) {
      c->cmap = data;
      c->cmap_size = size;
      c->cmaps++;
    } else if (std::memcmp(&r.d[at], "BODY", 4) == 0) {
      c->body = data;
      c->body_size = size;
      c->bodies++;
    }
    if (!r.has(data, size)) break;  // a last chunk cut short
    at = data + size + (size & 1);
  }
  return c->bmhds == 1;
}

bool lbm_size(const Reader& r, long long* w, long long* h) {
  LbmChunks c;
  if (!lbm_chunks(r, &c)) return false;
  unsigned planes = r.u8(c.bmhd + 8);
  if (planes < 1 || planes > 8) return false;  // the loader reads up to 256 colours
  *w = r.be16(c.bmhd);
  *h = r.be16(c.bmhd + 2);
  return true;
}

bool lbm_sound(const Reader& r, long long w, long long h) {
  LbmChunks c;
  if (!lbm_chunks(r, &c) || c.cmaps > 1 || c.bodies != 1) return false;
  unsigned planes = r.u8(c.bmhd + 8), masking = r.u8(c.bmhd + 9), compression = r.u8(c.bmhd + 10);
  if (planes < 1 || planes > 8 || masking == 1 || compression > 1) return false;
  if (c.cmaps == 1 && c.cmap_size > 768) return false;
  if (!r.has(c.body, c.body_size)) return false;
  // A PBM row is stored padded to an even width, and the loader copies it
  // whole into the picture's row: an odd width would overrun the picture.
  if (c.pbm && (planes != 8 || w % 2 != 0)) return false;
  size_t row = c.pbm ? size_t(w) : (w + 15) / 16 * 2;
  size_t lines = c.pbm ? size_t(h) : size_t(h) * planes;
  if (compression == 0) return c.body_size >= row * lines;
  // ByteRun1, one line (of a plane) at a time: no run may pass the line's end.
  size_t at = c.body, end = c.body + c.body_size;
  for (size_t line = 0; line < lines; line++) {
    size_t filled = 0;
    while (filled < row) {
      if (at >= end) return false;
      int n = (signed char)r.u8(at++);
      if (n >= 0) {
        size_t bytes = size_t(n) + 1;
        if (filled + bytes > row || end - at < bytes) return false;
        at += bytes;
        filled += bytes;
      } else if (n != -128) {
        size_t bytes = size_t(1 - n);
        if (filled + bytes > row || at >= end) return false;
        at++;
        filled += bytes;
      }
    }
  }
  return true;
}

// ---- PNG ----

bool png_size(const Reader& r, long long* w, long long* h) {
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!r.has(0, 24) || std::memcmp(&r.d[0], signature, 8) != 0 ||
      std::memcmp(&r.d[12], "IHDR", 4) != 0)
    return false;
  *w = (long long)r.be32(16);
  *h = (long long)r.be32(20);
  return true;
}

struct PngSource {
  const Bytes* d;
  size_t at;
};

void png_read_bytes(png_structp png, png_bytep out, png_size_t n) {
  PngSource* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > src->d->size() - src->at) png_error(png, "data cut short");
  std::memcpy(out, src->d->data() + src->at, n);
  src->at += n;
}

// libpng's reports stay quiet: a bad file is the viewer's to report.
void png_quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_quiet_warning(png_structp, png_const_charp) {}

// Decodes the whole PNG into `rows`, each w * 8 bytes long. Kept free of
// C++ objects: libpng leaves through longjmp on any error.
bool png_decode(PngSource* src, long long w, long long h, png_bytep* rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_quiet_error,
                                               png_quiet_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, src, png_read_bytes);
  png_read_info(png, info);
  if ((long long)png_get_image_width(png, info) != w || (long long)png_get_image_height(png, info) != h)
    png_error(png, "size changed");
  png_set_expand(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) > size_t(w) * 8) png_error(png, "rows too wide");
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// The loader gives up half-way through a damaged PNG and leaks the bitmap it
// made, so the whole file is decoded here first, to its end.
bool png_sound(const Reader& r, long long w, long long h) {
  PngSource src{&r.d, 0};
  size_t row = size_t(w) * 8;
  std::vector<unsigned char> pixels(row * size_t(h));
  std::vector<png_bytep> rows;
  for (long long y = 0; y < h; y++) rows.push_back(pixels.data() + size_t(y) * row);
  return png_decode(&src, w, h, rows.data());
}

// ---- the file ----

struct Format {
  const char* extension;
  bool (*size)(const Reader&, long long*, long long*);
  bool (*sound)(const Reader&, long long, long long);
};

const Format formats[] = {
    {"bmp", bmp_size, bmp_sound}, {"pcx", pcx_size, pcx_sound}, {"tga", tga_size, tga_sound},
    {"lbm", lbm_size, lbm_sound}, {"png", png_size, png_sound},
};

const char* extension(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  const char* dot = std::strrchr(name, '.');
  return dot ? dot + 1 : "";
}

}  // namespace

PictureFile inspect_picture(const char* path, int max_w, int max_h) {
  PictureFile result;
  const Format* format = nullptr;
  for (const Format& f : formats)
    if (strcasecmp(extension(path), f.extension) == 0) format = &f;
  // Only regular files: a directory has nothing to read and a FIFO would block.
  struct stat st;
  if (!format || stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return result;
  FILE* f = std::fopen(path, "rb");
  if (!f) return result;
  Bytes data(size_t(st.st_size) < max_read ? size_t(st.st_size) : max_read);
  data.resize(std::fread(data.data(), 1, data.size(), f));
  std::fclose(f);

  Reader r{data};
  long long w = 0, h = 0;
  if (!format->size(r, &w, &h) || w < 1 || h < 1) return result;
  result.recognised = true;
  result.w = w;
  result.h = h;
  result.sound = w <= max_w && h <= max_h && format->sound(r, w, h);
  return result;
}
