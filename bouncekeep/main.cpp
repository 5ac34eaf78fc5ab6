// bouncekeep: keep the ball up with the paddle; LEFT and RIGHT move, ESC quits.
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
  // Allegro gives no reason for some failures (no display at all).
  if (allegro_error[0])
    snprintf(line, sizeof line, "bouncekeep: %s: %s", what, allegro_error);
  else
    snprintf(line, sizeof line, "bouncekeep: %s", what);
  fprintf(stderr, "%s\n", line);
  if (shown == Shown::also_in_box) {
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    allegro_message("%s\n", line);
  }
  exit(1);
}

int main() {
  if (allegro_init() != 0) fail("cannot start Allegro", Shown::on_stderr);
  if (install_keyboard() != 0) fail("cannot install the keyboard", Shown::also_in_box);
  set_color_depth(16);
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0)
    fail("cannot open a 640x480 16-bit window", Shown::also_in_box);
  CGame* game = new CGame;
  if (!game->GetBuffer()) fail("cannot create the off-screen bitmap", Shown::also_in_box);

  // Unpaced on purpose: one step and one frame per pass.
  while (!game->CanExit()) game->Update();

  delete game;
  allegro_exit();
  return 0;
}
END_OF_MAIN()
