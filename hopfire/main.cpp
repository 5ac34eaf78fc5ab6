// hopfire: run, jump and throw at the enemies that drop in, until ESC.
#include <allegro.h>

#include <cstdio>
#include <cstdlib>

#include "game.h"

// Where a start-up failure can be shown: Allegro's message box needs its
// system driver running, so before that only stderr is there.
enum class Shown { on_stderr, also_in_box };

// Reports a start-up failure and ends the program before Allegro is used in a
// state that would crash it.
static void fail(const char* what, Shown shown) {
  char line[512];
  if (allegro_error[0])
    snprintf(line, sizeof line, "hopfire: %s: %s", what, allegro_error);
  else
    snprintf(line, sizeof line, "hopfire: %s", what);
  fprintf(stderr, "%s\n", line);
  if (shown == Shown::also_in_box) {
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    allegro_message("%s\n", line);
  }
  exit(1);
}

int main() {
  if (allegro_init() != 0) fail("cannot start Allegro", Shown::on_stderr);
  install_keyboard();
  install_mouse();
  install_timer();
  set_color_depth(32);
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0)
    fail("cannot open a 640x480 32-bit window", Shown::also_in_box);
  LOCK_VARIABLE(timer);
  LOCK_FUNCTION(update_timer);
  if (install_int(update_timer, 1) != 0)
    fail("cannot install the millisecond timer", Shown::also_in_box);
  buffer = create_bitmap(640, 480);
  if (!buffer) fail("cannot create the back buffer", Shown::also_in_box);
  clear_to_color(buffer, makecol(0, 0, 0));  // a fresh bitmap's pixels are undefined
  player.y = 0;
  player.x = 320;

  while (!end_game) run_frame();

  remove_int(update_timer);
  destroy_bitmap(buffer);
  return 0;
}
END_OF_MAIN()
