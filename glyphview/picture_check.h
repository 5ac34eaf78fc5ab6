// What still has to be refused before Allegro's loader sees a file, even in
// a process of its own: files that the loader always misreads. Anything the
// loader reads correctly passes.
#pragma once

// True for a file that Allegro's loader is known to misread: a TGA with a
// colour map of 15-bit entries, whose map the loader decodes as pixel data.
bool loader_misreads(const char* path);
