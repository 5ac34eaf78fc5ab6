#include "viewer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "picture_loader.h"

txt_cell txt[GRID_W][GRID_H];
std::atomic<int> system_time{0};
std::atomic<int> draw_ticks{0};
std::atomic<int> framerate{0};
int iFrameRate = 0;
int iTimer_Speed = 60;
int quit = 0;
int over = 0;
BITMAP* buffer = nullptr;
BITMAP* bText = nullptr;
PALETTE pal;
COLOR_MAP trans_table;
bool variant_build = false;
int pictures_skipped = 0;

namespace {

const char* const prompt = "Press ENTER to go to the next image";
const int prompt_x = 200;
const int prompt_y_full = 470;
const int prompt_y_variant = 200;

// The cells that the build clears and draws: all of `txt` in the full
// build, only those that lie in the window in the variant.
int grid_cols() { return variant_build ? MAX_W : GRID_W; }
int grid_rows() { return variant_build ? MAX_H : GRID_H; }

// What a fatal start-up failure does with the graphics mode before its boxes.
enum class Mode { keep, to_text };

// A fatal start-up failure: one line on stderr naming the program and what
// failed, the two boxes, and the end. Allegro's error text is taken before
// the mode switch, which may overwrite it.
[[noreturn]] void fatal(const char* what, const char* message, Mode mode) {
  char report[ALLEGRO_ERROR_SIZE];
  std::snprintf(report, sizeof report, "%s", allegro_error);
  std::fprintf(stderr, "%s: %s: %s\n", program_name(), what, report);
  if (mode == Mode::to_text) set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
  allegro_message("%s", message);
  allegro_message("REPORT:  %s\n", report);
  std::exit(1);
}

// A start-up failure that is not fatal: the same two boxes, and go on.
void warn(const char* message) {
  allegro_message("%s", message);
  allegro_message("REPORT:  %s\n", allegro_error);
}

// A picture that is reported in its box and not shown: game_init's result.
int skip(const char* format, const char* path = "") {
  allegro_message(format, path);
  pictures_skipped++;
  return 1;
}

}  // namespace

// Runs on Allegro's timer thread.
void timer1() { system_time++; }
END_OF_FUNCTION(timer1)

// Runs on Allegro's timer thread, once a second.
void frametimer() { framerate = draw_ticks.exchange(0); }
END_OF_FUNCTION(frametimer)

void init() {
  if (allegro_init() != 0)
    fatal("cannot start Allegro",
          "ERROR:  Failed to initialize allegro library.  Terminating program.\n",
          Mode::keep);
  set_color_depth(32);
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) < 0)
    fatal("cannot open a 640x480 32-bit window",
          "ERROR:  Failure to init video mode!  Terminating program.\n",
          Mode::to_text);
  if (install_timer() != 0)
    fatal("cannot install the timer", "ERROR:  Failed to install timer.  Terminating program.\n",
          Mode::to_text);
  if (install_keyboard() != 0)
    fatal("cannot install the keyboard",
          "ERROR:  Failed to install keyboard.  Terminating program.\n",
          Mode::to_text);
  if (install_mouse() < 0)
    fatal("cannot install the mouse", "ERROR:  Failed to install mouse.  Terminating program.\n",
          Mode::to_text);
  // Only the old-style text output (the frame-rate display) uses this background.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  text_mode(makecol(255, 0, 255));
#pragma GCC diagnostic pop
  reserve_voices(32, -1);
  if (install_sound(DIGI_AUTODETECT, MIDI_NONE, NULL) != 0) {
    warn("ERROR:  Failure to install sound.  Attempting to run without sound.\n");
    // Without a sound card no driver offers the 32 voices reserved above, not
    // even the silent one; the viewer plays nothing, so it asks for none.
    reserve_voices(0, -1);
    if (install_sound(DIGI_NONE, MIDI_NONE, NULL) != 0)
      fatal("cannot start sound", "ERROR:  Failed to install sound.  Terminating program.\n",
            Mode::keep);
  }
  srand(time(NULL));
  iTimer_Speed = 60;
  LOCK_VARIABLE(system_time);
  LOCK_FUNCTION(timer1);
  install_int_ex(timer1, 1193181 / iTimer_Speed);
  LOCK_VARIABLE(draw_ticks);
  LOCK_VARIABLE(framerate);
  LOCK_FUNCTION(frametimer);
  install_int_ex(frametimer, 1193181);
  buffer = create_bitmap(640, 480);
  bText = create_bitmap(640, 480);
  if (!buffer || !bText)
    fatal("cannot create the back buffer",
          "ERROR:  Failed to create the back buffer.  Terminating program.\n",
          Mode::to_text);
  create_trans_table(&trans_table, pal, 0, 0, 0, NULL);
  color_map = &trans_table;
}

char ramp_glyph(int s) {
  static const char ramp[] = "#XPC+-,.";
  int band = s / 100;
  if (band < 0) band = 0;
  if (band > 7) band = 7;
  return ramp[band];
}

int game_init(char* path) {
  // Allegro's loader runs in a process of its own, within time and memory
  // limits; a load that fails there in any way is a file that cannot be opened.
  Picture picture = load_picture(path);
  if (!picture.loaded) return skip("Could not open %s", path);
  if (picture.w > MAX_W) return skip("Image width is too big, 80 is max.");
  if (picture.h > MAX_H) return skip("Image height is too big, 60 is max.");

  for (int x = 0; x < grid_cols(); x++) {
    for (int y = 0; y < grid_rows(); y++) {
      txt[x][y].ch = ' ';
      txt[x][y].color = 0;
    }
  }
  for (int x = 0; x < picture.w; x++) {
    for (int y = 0; y < picture.h; y++) {
      int r = picture.r(x, y), g = picture.g(x, y), b = picture.b(x, y);
      txt[x][y].ch = ramp_glyph(r + g + b);
      txt[x][y].color = makecol(r, g, b);
    }
  }
  return 0;
}

void game_update() {
  if (!key[KEY_ENTER]) return;
  if (!variant_build) {
    // The full build ends the picture on the release of ENTER; Allegro's
    // keyboard handler clears the key on its own thread.
    while (key[KEY_ENTER]) {
    }
  }
  over = 1;
}

void game_draw() {
  clear(buffer);
  for (int x = 0; x < grid_cols(); x++)
    for (int y = 0; y < grid_rows(); y++)
      textprintf_ex(buffer, font, 8 * x, 8 * y, txt[x][y].color, -1, "%c", txt[x][y].ch);
  textprintf_ex(buffer, font, prompt_x, variant_build ? prompt_y_variant : prompt_y_full,
                makecol(255, 255, 255), -1, "%s", prompt);
  // A masked copy: pixels in the mask colour leave the screen as it was.
  draw_sprite(screen, buffer, 0, 0);
}

void game_shutdown() {
  destroy_bitmap(buffer);
  buffer = nullptr;
}

void play_game(char* path) {
  iFrameRate = 0;
  if (game_init(path) != 0) return;
  while (quit == 0) {
    while (!key[KEY_ESC] && over == 0) {
      while (system_time != 0 && over == 0) {
        system_time--;
        game_update();
      }
      draw_ticks++;
      game_draw();
      if (iFrameRate != 0) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        textprintf(screen, font, 10, 10, -1, "%d", framerate.load());
#pragma GCC diagnostic pop
      }
    }
    quit = 1;
    system_time = 0;  // the ticks still pending belong to this picture
  }
}

int red(int c) { return (int)(c / 65536.0) % 256; }
int green(int c) { return (int)(c / 256.0) % 256; }
int blue(int c) { return c % 256; }

const char* program_name() { return variant_build ? "glyphview" : "glyphview_r"; }

void reset_viewer() {
  for (auto& column : txt)
    for (txt_cell& cell : column) cell = {' ', 0};
  system_time = 0;
  draw_ticks = 0;
  framerate = 0;
  iFrameRate = 0;
  iTimer_Speed = 60;
  quit = 0;
  over = 0;
  variant_build = false;
  pictures_skipped = 0;
}
