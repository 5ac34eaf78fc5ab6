// allegro_spy: a library preloaded into a program under test that records
// what the program asks Allegro for, without changing the program. It wraps
// a few of Allegro's exported functions, passes each call on to the real one
// and appends a line per call to the file named by ALLEGRO_SPY_LOG:
//
//   <name> <monotonic ns> <1 on the main thread, else 0> <process id> <numbers...>
//
//   set_color_depth T M P depth
//   set_gfx_mode    T M P card w h v_w v_h result screen_depth screen_w screen_h windowed
//   rest            T M P milliseconds
//   blit            T M P to_screen width height
//   install_int_ex  T M P callback speed   (speed in 1/1193181 s)
//   install_int     T M P callback milliseconds
//   timer           T M P callback         (one call of the callback, when it returned)
//
// `callback` numbers the program's timer callbacks in the order they were
// first installed, from 0. Allegro is handed a function of the spy's own for
// each, which calls the program's and records the call; the calls are only
// recorded when ALLEGRO_SPY_TIMERS=1, since a millisecond timer makes a
// thousand records a second.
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

#include <atomic>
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
  int n = snprintf(line, sizeof line, "%s %lld %d %ld", name,
                   (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec, main_thread ? 1 : 0,
                   long(getpid()));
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

// Timer callbacks. Each slot holds one of the program's callbacks and has a
// trampoline of its own, which is what Allegro calls. A slot is filled before
// Allegro is asked to call its trampoline and never emptied, so the timer
// thread reads it without a lock.
typedef void (*Callback)();
const int timer_slots = 8;
std::atomic<Callback> callbacks[timer_slots];

bool timer_calls_recorded() {
  static bool on = [] {
    const char* v = getenv("ALLEGRO_SPY_TIMERS");
    return v && strcmp(v, "1") == 0;
  }();
  return on;
}

template <int I>
void trampoline() {
  if (Callback c = callbacks[I].load(std::memory_order_acquire)) c();
  if (timer_calls_recorded()) record("timer", 1, long(I));
}

const Callback trampolines[timer_slots] = {trampoline<0>, trampoline<1>, trampoline<2>, trampoline<3>,
                                           trampoline<4>, trampoline<5>, trampoline<6>, trampoline<7>};

// The slot of `proc`, filled with it when it has none yet; -1 when the
// slots are used up or `proc` is a trampoline itself (Allegro's install_int
// may go on to install_int_ex).
int slot_of(Callback proc, bool fill) {
  for (int i = 0; i < timer_slots; i++)
    if (proc == trampolines[i]) return -1;
  for (int i = 0; i < timer_slots; i++) {
    Callback c = callbacks[i].load(std::memory_order_acquire);
    if (c == proc) return i;
    if (!c && fill) {
      callbacks[i].store(proc, std::memory_order_release);
      return i;
    }
  }
  return -1;
}

typedef int (*Install)(Callback, long);

// Installs `proc` through its trampoline with Allegro's `next`, and records
// the install. Timers are installed by the main thread only, so the slots are
// filled by one thread.
int install_through(Install next, const char* name, Callback proc, long speed) {
  int slot = slot_of(proc, true);
  if (slot < 0) return next(proc, speed);
  record(name, 2, long(slot), speed);
  return next(trampolines[slot], speed);
}

}  // namespace

extern "C" {

int install_int_ex(void (*proc)(), long speed) {
  static auto next = real<Install>("install_int_ex");
  return install_through(next, "install_int_ex", proc, speed);
}

int install_int(void (*proc)(), long speed) {
  static auto next = real<Install>("install_int");
  return install_through(next, "install_int", proc, speed);
}

void remove_int(void (*proc)()) {
  static auto next = real<void (*)(void (*)())>("remove_int");
  int slot = slot_of(proc, false);
  next(slot < 0 ? proc : trampolines[slot]);
}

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
