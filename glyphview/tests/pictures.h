// Picture files written at test time, good and bad, into a folder of their
// own that is removed afterwards. Written byte by byte, without Allegro, so
// that the end-to-end tests can use them too.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pictures {

struct Rgb8 {
  int r, g, b;
};
using Pixels = std::function<Rgb8(int x, int y)>;
using Bytes = std::vector<unsigned char>;

// A 24-bit BMP with a Windows 3 header (40 bytes), bottom-up rows.
Bytes bmp(int w, int h, const Pixels& px);
// The same pixels behind a V5 header (124 bytes), which Allegro does not read.
Bytes bmp_v5(int w, int h, const Pixels& px);
// Any BMP the loader reads: `bits` 1, 4 or 8 (a palette of the picture's
// colours, at most 2^bits), 16 (5 bits a component), 24 or 32; `rle` packs
// 8 or 4 bits with run-length data; `os2` writes the 12-byte OS/2 header.
Bytes bmp_any(int w, int h, const Pixels& px, int bits, bool rle = false, bool os2 = false);
// Any TGA the loader reads: `type` 1 (colour-mapped, a 24-bit map), 2
// (true-colour, `bits` 15, 16, 24 or 32) or 3 (grey); `rle` for run-length
// packets, top row first, else bottom row first.
Bytes tga_any(int w, int h, const Pixels& px, int type, int bits, bool rle);
// A PNG of colour type `type` (0 grey, 2 RGB, 3 palette, 6 RGBA), `depth`
// 8 or 16 bits a channel, Adam7-interlaced when asked.
Bytes png_any(int w, int h, const Pixels& px, int type, int depth, bool interlaced = false);
// An ILBM LBM of 8 bit planes, each row of a plane padded to 16 bits (the
// padding bits clear, or set when asked); `packed` uses ByteRun1; `cmap_cut`
// drops that many bytes from the end of the colour map.
Bytes ilbm(int w, int h, const Pixels& px, bool packed, bool padding_set = false, int cmap_cut = 0);

// Colours that a kind of file holds exactly, varying from pixel to pixel:
// `colours` colours of components out of `levels`. Allegro keeps 8-bit
// palettes at 6 bits a component (0, 65, 130 and 255 come back exactly) and
// 15- and 16-bit pixels at 5 (0, 66, 132 and 255).
Pixels levelled(const std::vector<int>& levels, int colours);

// A BMP header that claims w x h pixels, followed by a few bytes of data.
Bytes bmp_claiming(long w, long h);
// An 8-bit truecolour PNG.
Bytes png(int w, int h, const Pixels& px);
// A PBM form of LBM (one byte a pixel, at most 256 colours), each row padded
// to an even width and packed with ByteRun1 in runs of equal pixels.
Bytes lbm_pbm(int w, int h, const Pixels& px);

// A folder under the system's temporary folder, removed with everything in it
// when the object goes.
class Folder {
 public:
  Folder();
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::string& path() const { return path_; }
  // Writes `bytes` to `name` in the folder and returns the file's path.
  std::string write(const std::string& name, const Bytes& bytes) const;
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// One bad input the viewer must report and skip, and the box it shows.
struct BadInput {
  std::string what;
  std::string path;
  std::string message;
};
// Writes the bad inputs of every kind into `folder`.
std::vector<BadInput> bad_inputs(const Folder& folder);

}  // namespace pictures
