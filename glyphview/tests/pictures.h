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
// A BMP header that claims w x h pixels, followed by a few bytes of data.
Bytes bmp_claiming(long w, long h);
// An 8-bit truecolour PNG.
Bytes png(int w, int h, const Pixels& px);
// A 24-bit run-length TGA, one packet of equal pixels at a time, each
// packet within its line.
Bytes tga_rle(int w, int h, const Pixels& px);
// An 8-bit run-length BMP (at most 256 colours), runs of equal pixels.
Bytes bmp_rle8(int w, int h, const Pixels& px);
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
