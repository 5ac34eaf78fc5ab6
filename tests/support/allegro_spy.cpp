// allegro_spy: a library preloaded into a program under test that records
// what the program asks Allegro for, without changing the program. It wraps
// a few of Allegro's exported functions, passes each call on to the real one
// and appends a line per call to the file named by ALLEGRO_SPY_LOG:
//
//   <name> <monotonic ns> <1 on the main thread, else 0> <numbers...>
//
//   set_color_depth T M depth
//   set_gfx_mode    T M card w h v_w v_h result screen_depth screen_w screen_h windowed
//   rest            T M milliseconds
//   blit            T M to_screen width height
//
// ALLEGRO_SPY_REFUSE_DEPTHS (a comma-separated list of colour depths) makes
// set_gfx_mode fail, without calling Allegro, while one of them is the
// current depth, as a display that has no such mode would.
//
// The preload reaches the program's children too (Allegro's message boxes),
// so the library references nothing of Allegro's at load time: every symbol
// is looked up when first needed.
#include <allegro.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int log_fd() {
  static int fd = [] {
    const char* path = getenv("ALLEGRO_SPY_LOG");
    return path && *path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  }();
  return fd;
}

// Appends one record: the call's name, the time, the thread, then `count` numbers.
void record(const char* name, int count, ...) {
  int fd = log_fd();
  if (fd < 0) return;
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  bool main_thread = syscall(SYS_gettid) == getpid();
  char line[256];
  int n = snprintf(line, sizeof line, "%s %lld %d", name,
                   (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec, main_thread ? 1 : 0);
  va_list ap;
  va_start(ap, count);
  for (int i = 0; i < count && n < int(sizeof line) - 16; i++)
    n += snprintf(line + n, sizeof line - n, " %ld", va_arg(ap, long));
  va_end(ap);
  line[n++] = '\n';
  // One write per record, appended whole even when threads interleave.
  ssize_t ignored = write(fd, line, n);
  (void)ignored;
}

bool depth_refused(int depth) {
  const char* list = getenv("ALLEGRO_SPY_REFUSE_DEPTHS");
  if (!list) return false;
  for (const char* p = list; *p;) {
    char* end;
    long d = strtol(p, &end, 10);
    if (end == p) break;
    if (d == depth) return true;
    p = *end == ',' ? end + 1 : end;
  }
  return false;
}

BITMAP* current_screen() {
  static BITMAP** screen_var = reinterpret_cast<BITMAP**>(dlsym(RTLD_DEFAULT, "screen"));
  return screen_var ? *screen_var : nullptr;
}

}  // namespace

extern "C" {

void set_color_depth(int depth) {
  static auto next = real<void (*)(int)>("set_color_depth");
  record("set_color_depth", 1, long(depth));
  next(depth);
}

int set_gfx_mode(int card, int w, int h, int v_w, int v_h) {
  static auto next = real<int (*)(int, int, int, int, int)>("set_gfx_mode");
  static auto depth_now = real<int (*)()>("get_color_depth");
  static auto windowed = real<int (*)()>("is_windowed_mode");
  int result;
  if (card != GFX_TEXT && depth_refused(depth_now())) {
    result = -1;
    if (char* error = static_cast<char*>(dlsym(RTLD_DEFAULT, "allegro_error")))
      snprintf(error, ALLEGRO_ERROR_SIZE, "colour depth %d refused", depth_now());
  } else {
    result = next(card, w, h, v_w, v_h);
  }
  BITMAP* scr = result == 0 ? current_screen() : nullptr;
  record("set_gfx_mode", 10, long(card), long(w), long(h), long(v_w), long(v_h), long(result),
         long(scr ? bitmap_color_depth(scr) : 0), long(scr ? scr->w : 0), long(scr ? scr->h : 0),
         long(scr && windowed() ? 1 : 0));
  return result;
}

void rest(unsigned int ms) {
  static auto next = real<void (*)(unsigned int)>("rest");
  record("rest", 1, long(ms));
  next(ms);
}

void blit(BITMAP* source, BITMAP* dest, int source_x, int source_y, int dest_x, int dest_y,
          int width, int height) {
  static auto next = real<void (*)(BITMAP*, BITMAP*, int, int, int, int, int, int)>("blit");
  record("blit", 3, long(dest != nullptr && dest == current_screen()), long(width), long(height));
  next(source, dest, source_x, source_y, dest_x, dest_y, width, height);
}

}  // extern "C"
