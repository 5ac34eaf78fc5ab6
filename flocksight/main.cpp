// flocksight: birds crossing a character-art landscape, a crosshair on the
// mouse, until ESC.
#include <allegro.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>

#include "scene.h"
#include "textcell.h"

// Where a start-up failure can be shown: Allegro's message box needs its
// system driver running, so before that only stderr is there.
enum class Shown { on_stderr, also_in_box };

// Reports a start-up failure and ends the program before Allegro is used in a
// state that would crash it.
static void fail(const char* what, Shown shown) {
  char line[512];
  // Allegro gives no reason for some failures (no display at all).
  if (allegro_error[0])
    snprintf(line, sizeof line, "flocksight: %s: %s", what, allegro_error);
  else
    snprintf(line, sizeof line, "flocksight: %s", what);
  fprintf(stderr, "%s\n", line);
  if (shown == Shown::also_in_box) {
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    allegro_message("%s\n", line);
  }
  exit(1);
}

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  srand(time(NULL));
  if (allegro_init() != 0) fail("cannot start Allegro", Shown::on_stderr);
  install_timer();
  install_mouse();
  install_keyboard();
  set_color_depth(32);
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0)
    fail("cannot open a 640x480 32-bit window", Shown::also_in_box);
  clear_bitmap(screen);
  buffer = create_bitmap(SCREEN_W, SCREEN_H);
  if (!buffer) fail("cannot create the back buffer", Shown::also_in_box);
  LOCK_VARIABLE(sC);
  LOCK_FUNCTION(sC_int);
  install_int_ex(sC_int, BPS_TO_TIMER(40));

  main_loop();

  remove_int(sC_int);
  destroy_bitmap(buffer);
  allegro_exit();
  return 0;
}
END_OF_MAIN()
