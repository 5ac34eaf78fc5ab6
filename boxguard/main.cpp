// boxguard: steer the hero with W, A, S and D and place boxes with the left
// mouse button to delete the enemies that chase it, until the deletes run out.
#include <allegro.h>

#include <cstdio>
#include <cstdlib>

#include "game.h"

// Where a start-up failure can be shown: Allegro's message box needs its
// system driver running, so before that only stderr is there.
enum class Shown { on_stderr, also_in_box };

// Reports a start-up failure, then ends the program with `status`.
static void fail(const char* message, Shown shown, int status) {
  // Allegro gives no reason for some failures (no display at all).
  if (allegro_error[0])
    fprintf(stderr, "boxguard: %s (%s)\n", message, allegro_error);
  else
    fprintf(stderr, "boxguard: %s\n", message);
  if (shown == Shown::also_in_box) allegro_message("%s", message);
  exit(status);
}

// Starts Allegro with a w x h window titled `title`, the 60-a-second timer and
// the close button; returns the back buffer, or null when it cannot be made.
static BITMAP* init(int w, int h, const char* title) {
  // Installing anything after a failed start crashes Allegro.
  if (allegro_init() != 0) fail("cannot start Allegro", Shown::on_stderr, 1);
  install_mouse();
  install_timer();
  install_keyboard();
  set_color_depth(16);
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, w, h, 0, 0) != 0) {
    set_color_depth(15);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, w, h, 0, 0) != 0)
      fail("Couldn't set graphics mode!", Shown::also_in_box, 1);
  }
  LOCK_VARIABLE(logic_time);
  LOCK_FUNCTION(logic_timer);
  install_int_ex(logic_timer, BPS_TO_TIMER(60));
  LOCK_VARIABLE(quitnow);
  LOCK_FUNCTION(close_callback);
  set_close_button_callback(close_callback);
  set_window_title(title);
  return create_bitmap(w, h);
}

int main() {
  BITMAP* buffer = init(640, 480, "sprintjam");
  if (!buffer) fail("Couldn't create back buffer", Shown::also_in_box, -1);
  set_up_field();

  if (run_game(buffer)) return 0;
  game_over();
  exit(0);
}
END_OF_MAIN()
