// bouncekeep: keep the ball up with the paddle; LEFT and RIGHT move, ESC quits.
#include <allegro.h>

#include <cstdio>
#include <cstdlib>

#include "game.h"

// Reports a start-up failure and ends the program before Allegro is used in a
// state that would crash it. The box needs Allegro's system driver running.
static void fail(const char* what, bool system_running) {
  char line[512];
  // Allegro gives no reason for some failures (no display at all).
  if (allegro_error[0])
    snprintf(line, sizeof line, "bouncekeep: %s: %s", what, allegro_error);
  else
    snprintf(line, sizeof line, "bouncekeep: %s", what);
  fprintf(stderr, "%s\n", line);
  if (system_running) {
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    allegro_message("%s\n", line);
  }
  exit(1);
}

int main() {
  if (allegro_init() != 0) fail("cannot start Allegro", false);
  if (install_keyboard() != 0) fail("cannot install the keyboard", true);
  set_color_depth(16);
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0)
    fail("cannot open a 640x480 16-bit window", true);
  CGame* game = new CGame;
  if (!game->GetBuffer()) fail("cannot create the off-screen bitmap", true);

  // Unpaced on purpose: one step and one frame per pass.
  while (!game->CanExit()) game->Update();

  delete game;
  allegro_exit();
  return 0;
}
END_OF_MAIN()
