#include "picture_check.h"

#include <allegro.h>

#include <cstdio>

bool loader_misreads(const char* path) {
  // load_bitmap picks its loader by the extension, in any case.
  if (ustricmp(get_extension(path), "tga") != 0) return false;
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  // Byte 1: a colour map is present; byte 7: the bits of one map entry. The
  // loader skips no bytes of a 15-bit map, so it reads the map as pixels
  // (and, run-length, writes past its bitmap); a 15-bit colour-mapped TGA
  // never comes out right.
  unsigned char header[8];
  bool misread = std::fread(header, 1, sizeof header, f) == sizeof header && header[1] == 1 &&
                 header[7] == 15;
  std::fclose(f);
  return misread;
}
