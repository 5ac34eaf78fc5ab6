// arrowrush: answer six arrows in order with the cursor keys and SPACE
// before the clock runs out; every level has less time than the last.
#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "race.h"

// Where a start-up failure can be shown: Allegro's message box needs its
// system driver running, so before that only stderr is there.
enum class Shown { on_stderr, also_in_box };

// Reports a start-up failure and ends the program before Allegro is used in a
// state that would crash it.
static void fail(const char* what, Shown shown) {
  char line[512];
  // Allegro gives no reason for some failures (no display at all).
  if (allegro_error[0])
    snprintf(line, sizeof line, "arrowrush: %s: %s", what, allegro_error);
  else
    snprintf(line, sizeof line, "arrowrush: %s", what);
  fprintf(stderr, "%s\n", line);
  if (shown == Shown::also_in_box) {
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    allegro_message("%s\n", line);
  }
  exit(1);
}

void init() {
  if (allegro_init() != 0) fail("cannot start Allegro", Shown::on_stderr);
  set_color_depth(32);
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0)
    fail("cannot open a 640x480 32-bit window", Shown::also_in_box);
  install_keyboard();
  install_timer();
  LOCK_VARIABLE(ticks);
  LOCK_FUNCTION(tick);
  install_int_ex(tick, BPS_TO_TIMER(100));
  buf = create_bitmap(640, 480);
  buf2 = create_bitmap(640, 480);
  if (!buf || !buf2) fail("cannot create the off-screen bitmaps", Shown::also_in_box);
  srand(time(NULL));
}

int main() {
  init();
  int level = 1;
  newLevel(1);
  while (pass(level)) {
  }
  game_over(level);
  return 0;
}
END_OF_MAIN()
