// glyphview_r and glyphview: show each picture named on the command line as
// coloured characters, one per pixel; ENTER moves on, ESC skips. The build's
// GLYPHVIEW_VARIANT definition picks glyphview, the variant.
#include <allegro.h>

#include <csignal>
#include <cstdlib>

#include "picture_loader.h"
#include "viewer.h"

#ifndef GLYPHVIEW_VARIANT
#define GLYPHVIEW_VARIANT 0
#endif

int main(int argc, char** argv) {
  // A copy of the viewer started to load one picture does only that.
  serve_as_loader_if_asked(argc, argv);
  // Each loader is waited for; a SIGCHLD ignored by whoever started the
  // viewer would have them reaped before that.
  signal(SIGCHLD, SIG_DFL);
  variant_build = GLYPHVIEW_VARIANT != 0;
  init();
  if (argc <= 1) {
    allegro_message("Please enter the path(s) of a bitmap image on the command line.");
    exit(1);
  }
  for (int i = 1; i < argc; i++) {
    over = 0;
    quit = 0;
    play_game(argv[i]);
  }
  game_shutdown();
  // Success only when every picture named was shown.
  return pictures_skipped == 0 ? 0 : 1;
}
END_OF_MAIN()
