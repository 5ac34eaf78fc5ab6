// hopfire: run, jump and throw at the enemies that drop in, until ESC.
#include <allegro.h>

#include <cstdio>
#include <cstdlib>

#include "game.h"

// Reports a start-up failure and ends the program before Allegro is used in a
// state that would crash it. The box needs Allegro's system driver running.
static void fail(const char* what, bool system_running) {
  char line[512];
  if (allegro_error[0])
    snprintf(line, sizeof line, "hopfire: %s: %s", what, allegro_error);
  else
    snprintf(line, sizeof line, "hopfire: %s", what);
  fprintf(stderr, "%s\n", line);
  if (system_running) {
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    allegro_message("%s\n", line);
  }
  exit(1);
}

int main() {
  if (allegro_init() != 0) fail("cannot start Allegro", false);
  install_keyboard();
  install_mouse();
  install_timer();
  set_color_depth(32);
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0)
    fail("cannot open a 640x480 32-bit window", true);
  LOCK_VARIABLE(timer);
  LOCK_FUNCTION(update_timer);
  if (install_int(update_timer, 1) != 0) fail("cannot install the millisecond timer", true);
  buffer = create_bitmap(640, 480);
  if (!buffer) fail("cannot create the back buffer", true);
  clear_to_color(buffer, makecol(0, 0, 0));  // a fresh bitmap's pixels are undefined
  player.y = 0;
  player.x = 320;

  while (!end_game) run_frame();

  remove_int(update_timer);
  destroy_bitmap(buffer);
  return 0;
}
END_OF_MAIN()
