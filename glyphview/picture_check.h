// A look at a picture file before Allegro's loader sees it. The loaders trust
// the file: a header that claims a huge size has them allocate and fill a
// bitmap of that size, and damaged palettes or run-length data have them
// write outside their buffers. Only files that pass are handed to load_bitmap.
#pragma once

struct PictureFile {
  bool recognised = false;  // a regular file whose header the loader reads, at least 1 x 1
  long long w = 0, h = 0;   // the size the header claims
  bool sound = false;       // header fields and pixel data keep the loader within the picture
};

// Inspects the file at `path`, picking the format by its extension as
// load_bitmap does (BMP, PCX, TGA, LBM, PNG). A file whose header the
// loader refuses is not recognised, whatever size it claims. The data are
// only checked for a picture within max_w x max_h; a larger one is never
// sound.
PictureFile inspect_picture(const char* path, int max_w, int max_h);
