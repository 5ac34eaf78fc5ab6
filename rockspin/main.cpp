// rockspin: a character-art ship among spinning asteroids, until ESC.
#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "field.h"

// Reports a start-up failure and ends the program before Allegro is used in a
// state that would crash it. The box needs Allegro's system driver running.
static void fail(const char* what, bool system_running) {
  char line[512];
  // Allegro gives no reason for some failures (no display at all).
  if (allegro_error[0])
    snprintf(line, sizeof line, "rockspin: %s: %s", what, allegro_error);
  else
    snprintf(line, sizeof line, "rockspin: %s", what);
  fprintf(stderr, "%s\n", line);
  if (system_running) {
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    allegro_message("%s\n", line);
  }
  exit(1);
}

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  srand(time(NULL));
  if (allegro_init() != 0) fail("cannot start Allegro", false);
  set_color_depth(16);
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0)
    fail("cannot open a 640x480 16-bit window", true);
  install_keyboard();
  install_timer();
  BITMAP* buffer = create_bitmap(SCREEN_W, SCREEN_H);
  if (!buffer) fail("cannot create the back buffer", true);
  if (!init_graphics()) fail("cannot create the sprites", true);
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
