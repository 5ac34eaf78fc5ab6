// A tiny Allegro program for the harness's own test: shows its argument in
// Allegro's message box, then exits with status 3 once the box is dismissed.
#include <allegro.h>

int main(int argc, char** argv) {
  if (allegro_init() != 0 || argc < 2) return 2;
  allegro_message("%s", argv[1]);
  return 3;
}
END_OF_MAIN()
