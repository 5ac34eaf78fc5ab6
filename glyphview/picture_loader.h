// Loading a picture file in a process of its own. Allegro's loaders trust
// the file: damaged or hostile data can have them crash, corrupt their heap,
// spin for seconds or allocate without bound. The viewer therefore never runs
// them itself: it starts its own executable again in a loader role, which
// loads the file with load_bitmap and sends back the size and the colour
// components of every pixel. The viewer checks what comes back before use;
// a loader that fails, dies, runs too long or grows too big is a failed load.
#pragma once

#include <cstddef>
#include <vector>

struct Picture {
  bool loaded = false;  // false: the file could not be loaded
  int w = 0, h = 0;     // its size when loaded
  // Red, green and blue of each pixel, row by row, 0..255 each; only for a
  // picture of at most MAX_W x MAX_H, empty for a larger one.
  std::vector<unsigned char> rgb;
  int r(int x, int y) const { return component(x, y, 0); }
  int g(int x, int y) const { return component(x, y, 1); }
  int b(int x, int y) const { return component(x, y, 2); }
  int component(int x, int y, int k) const { return rgb[3 * (std::size_t(y) * w + x) + k]; }
};

struct LoadLimits {
  int milliseconds = 2000;             // from the start of the loader to its end
  long resident_bytes = 512L << 20;    // the loader's resident memory
};

// Loads the picture at `path` in a loader process within `limits`.
Picture load_picture(const char* path, const LoadLimits& limits = LoadLimits());

// To be called first in main, before Allegro starts: in a process started
// as a loader it loads the picture named in argv, sends it and ends the
// process; in any other it returns at once.
void serve_as_loader_if_asked(int argc, char** argv);
