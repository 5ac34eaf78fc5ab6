// rockspin: a character-art ship among spinning asteroids, until ESC.
#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "field.h"

// Where a start-up failure can be shown: Allegro's message box needs its
// system driver running, so before that only stderr is there.
enum class Shown { on_stderr, also_in_box };

// Reports a start-up failure and ends the program before Allegro is used in a
// state that would crash it.
static void fail(const char* what, Shown shown) {
  char line[512];
  // Allegro gives no reason for some failures (no display at all).
  if (allegro_error[0])
    snprintf(line, sizeof line, "rockspin: %s: %s", what, allegro_error);
  else
    snprintf(line, sizeof line, "rockspin: %s", what);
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
  set_color_depth(16);
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0)
    fail("cannot open a 640x480 16-bit window", Shown::also_in_box);
  install_keyboard();
  install_timer();
  BITMAP* buffer = create_bitmap(SCREEN_W, SCREEN_H);
  if (!buffer) fail("cannot create the back buffer", Shown::also_in_box);
  if (!init_graphics()) fail("cannot create the sprites", Shown::also_in_box);
  LOCK_VARIABLE(ticks);
  LOCK_FUNCTION(tick);
  install_int_ex(tick, BPS_TO_TIMER(30));

  main_loop(buffer);

  // The timer and Allegro itself are stopped by Allegro's exit handler.
  destroy_sprites();
  destroy_bitmap(buffer);
  return 0;
}
END_OF_MAIN()
