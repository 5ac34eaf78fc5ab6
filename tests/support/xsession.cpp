/*
 * Runs a program under test on its own virtual X server, feeds it synthetic input and reads back
 * its picture, message boxes, output and end. A session starts Xvfb and opens a connection to it;
 * start() then forks the program onto that display with its output going to temporary files. Input
 * goes out through XTest, and the waiting calls poll captures, /proc or waitpid until a condition
 * holds or a timeout throws. The window id is looked up once and cached, and the exit status is
 * collected once and kept, because a child can be reaped a single time.
 */
#include "xsession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace xsession {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

// Yields an empty string when the file cannot be opened. The /proc readers below rely on that,
// since a process may vanish between being listed and being read.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string temp_path(const char* tag) {
  char name[] = "/tmp/xsession-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) fail("cannot create a temporary file");
  close(fd);
  return std::string(name) + "." + tag;
}

// Turns a raw waitpid status into the fields tests compare. A status that is neither an exit nor a
// signal death keeps the defaults, which print as "not ended".
ExitStatus decode(int status) {
  ExitStatus s;
  if (WIFEXITED(status)) {
    s.exited = true;
    s.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    s.signaled = true;
    s.signal = WTERMSIG(status);
  }
  return s;
}

// Forks and execs `argv` with the given extra environment, in a process group
// of its own, killed when the test process dies. stdout/stderr go to files.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env_set,
            const std::vector<std::string>& env_unset, const std::string& out,
            const std::string& err, int keep_fd = -1) {
  // Taken before the fork so that the child can tell whether its parent is still the same process.
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) fail("fork failed");
  if (pid == 0) {
    // Set here and again in the parent after the fork: whichever side runs first, the group exists
    // before the parent signals it by negative pid or the child execs.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers a parent that dies after the prctl call. If it died before, the
    // child already has another parent and would outlive the test, so it leaves here.
    if (getppid() != parent) _exit(127);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    int o = open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.empty() ? "/dev/null" : err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    dup2(e, 2);
    // Drops descriptors inherited from the test process, such as an X connection or the reading
    // end of the Xvfb pipe. The one exception is `keep_fd`, through which Xvfb reports its display
    // number.
    for (int fd = 3; fd < 1024; fd++)
      if (fd != keep_fd) close(fd);
    for (const auto& v : env_unset) unsetenv(v.c_str());
    // putenv keeps the pointer it is given instead of copying, hence the strdup. Entries are
    // applied in order, so a later value for the same name replaces an earlier one; start()
    // depends on this.
    for (const auto& kv : env_set) putenv(strdup(kv.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached when the exec failed, which the caller sees as exit status 127. _exit skips the exit
    // handlers and stdio buffers copied from the test process.
    _exit(127);
  }
  setpgid(pid, pid);
  return pid;
}

// Waits for `pid` up to `timeout` seconds; true with its status if it ended.
bool wait_pid(pid_t pid, double timeout, int* status) {
  auto t0 = Clock::now();
  for (;;) {
    // Polls every 10 ms instead of blocking, so the timeout can be honoured. The first check comes
    // before the time test, so a child that has already ended is found even with a timeout of 0.
    // An error, such as a child already reaped, returns false at once.
    pid_t r = waitpid(pid, status, WNOHANG);
    if (r == pid) return true;
    if (r < 0) return false;
    if (seconds_since(t0) >= timeout) return false;
    pause(0.01);
  }
}

// Kills the group and then the process itself, in case it is not in its own group. The blocking
// waitpid reaps it, so call this just for a child that has not been reaped yet.
void kill_group(pid_t pid) {
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  int status;
  waitpid(pid, &status, 0);
}

// The environment a program under test gets: sanitizer reports, but no leak
// check of Allegro's and Xlib's process-lifetime allocations.
const std::string asan_options = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0";
// Must stay below `asan_options`: constants in one source file are initialised in order, and this
// one copies that string.
const std::vector<std::string> program_env = {asan_options};

pid_t parent_of(pid_t pid) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  // The second field of the stat line is the program's name in parentheses, and it may itself hold
  // spaces or parentheses, so parsing starts after the last one. For "42 (a) b) S 7 ..." the rest
  // is "S 7 ...", giving state S and parent 7.
  size_t close_paren = stat.rfind(')');
  if (close_paren == std::string::npos) return -1;
  std::istringstream in(stat.substr(close_paren + 2));
  char state;
  pid_t ppid = -1;
  in >> state >> ppid;
  return ppid;
}

// The kernel ends each argument with a NUL, so "a\0b\0" gives two parts. The list is empty for a
// process that is gone or has no command line.
std::vector<std::string> cmdline(pid_t pid) {
  std::string raw = read_file("/proc/" + std::to_string(pid) + "/cmdline");
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i < raw.size(); i++) {
    if (raw[i] == '\0') {
      parts.push_back(raw.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// True when `pid` descends from `ancestor`.
bool descends_from(pid_t pid, pid_t ancestor) {
  // Climbs one parent at a time, giving up after 16 steps, at process 1, or when parent_of returns
  // -1 because a process vanished. `pid` itself is not compared, so a process does not count as
  // its own descendant.
  for (int depth = 0; depth < 16 && pid > 1; depth++) {
    pid = parent_of(pid);
    if (pid == ancestor) return true;
  }
  return false;
}

}  // namespace

void pause(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool has_sound_device() { return access("/dev/snd", F_OK) == 0 || access("/dev/dsp", F_OK) == 0; }

double monotonic_now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// The components are compared one by one, not as a summed distance: with a tolerance of 8, (255,
// 0, 0) and (248, 0, 7) are near, though they differ by 7 in two components.
bool Rgb::near(const Rgb& o, int tolerance) const {
  return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
         std::abs(b - o.b) <= tolerance;
}

std::string Rgb::str() const {
  return "(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ")";
}

// Writes a binary PPM beside the target and has ImageMagick convert it. If that fails, the PPM is
// renamed to `path`, so the file then holds PPM data whatever its extension says. The inner block
// closes the stream first, so that convert reads a complete file.
void Image::save(const std::string& path) const {
  std::string ppm = path + ".ppm";
  {
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n" << w_ << " " << h_ << "\n255\n";
    for (const Rgb& c : px_) {
      char rgb[3] = {char(c.r), char(c.g), char(c.b)};
      out.write(rgb, 3);
    }
  }
  std::string cmd = "convert '" + ppm + "' '" + path + "' 2>/dev/null && rm -f '" + ppm + "'";
  if (system(cmd.c_str()) != 0) std::rename(ppm.c_str(), path.c_str());
}

std::string ExitStatus::str() const {
  if (exited) return "exit status " + std::to_string(code);
  if (signaled) return "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
  return "not ended";
}

ExitStatus run_without_display(const std::string& path, const std::vector<std::string>& args,
                               double timeout, std::string* out, std::string* err) {
  std::string out_path = temp_path("out"), err_path = temp_path("err");
  std::vector<std::string> argv{path};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = spawn(argv, program_env, {"DISPLAY", "WAYLAND_DISPLAY"}, out_path, err_path);
  int status = 0;
  bool ended = wait_pid(pid, timeout, &status);
  // On a timeout the program is killed and reaped before its output is read. The output is handed
  // back and the files are removed before the throw below, so a caller still gets what was
  // printed.
  if (!ended) kill_group(pid);
  else kill(-pid, SIGKILL);  // anything it left behind
  if (out) *out = read_file(out_path);
  if (err) *err = read_file(err_path);
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  if (!ended) fail(path + " did not end within " + std::to_string(timeout) + " s without a display");
  return decode(status);
}

// The destructor does not run for a constructor that throws, so each failure after the spawn has
// to stop Xvfb, and close the connection if open, by itself.
Session::Session() {
  int fds[2];
  if (pipe(fds) != 0) fail("pipe failed");
  // Xvfb picks a free display number itself and writes it to the pipe.
  xvfb_pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                     "-noreset", "-nolisten", "tcp"},
                    {}, {}, "", "", fds[1]);
  // With the parent's copy of the writing end closed, an Xvfb that dies closes the last one, and
  // the read below returns 0 instead of leaving the loop to run out its 20 seconds.
  close(fds[1]);
  std::string number;
  auto t0 = Clock::now();
  // A non-blocking read returns -1 while nothing has been written, so the loop can pause and look
  // at the clock. The digits are gathered one by one up to the newline: "9", "9", newline gives
  // display ":99".
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  while (seconds_since(t0) < 20) {
    char c;
    ssize_t n = read(fds[0], &c, 1);
    if (n == 1) {
      if (c == '\n') break;
      number += c;
    } else if (n == 0) {
      break;
    } else {
      pause(0.01);
    }
  }
  close(fds[0]);
  if (number.empty()) {
    kill_group(xvfb_pid_);
    fail("Xvfb did not start");
  }
  display_name_ = ":" + number;
  dpy_ = XOpenDisplay(display_name_.c_str());
  if (!dpy_) {
    kill_group(xvfb_pid_);
    fail("cannot connect to Xvfb on " + display_name_);
  }
  int ev, er, maj, min;
  if (!XTestQueryExtension(dpy_, &ev, &er, &maj, &min)) {
    XCloseDisplay(dpy_);
    kill_group(xvfb_pid_);
    fail("Xvfb has no XTest extension");
  }
  // A key that a test holds stays down: the server's autorepeat would send
  // release and press pairs, and a busy program can take a release for real.
  XAutoRepeatOff(dpy_);
  XSync(dpy_, False);
}

// The order matters: the program goes first, while its display still exists, then the connection,
// then the server it leads to. The output files are removed once their writer has been stopped.
Session::~Session() {
  kill_program();
  if (dpy_) XCloseDisplay(dpy_);
  if (xvfb_pid_ > 0) kill_group(xvfb_pid_);
  if (!out_path_.empty()) unlink(out_path_.c_str());
  if (!err_path_.empty()) unlink(err_path_.c_str());
}

// A program that has been reaped must not be waited for again, so in that case just what remains
// of its group is signalled.
void Session::kill_program() {
  if (pid_ > 0 && !reaped_) {
    kill_group(pid_);
    reaped_ = true;
  } else if (pid_ > 0) {
    kill(-pid_, SIGKILL);  // a message box or other child left behind
  }
  if (message_pid_ > 0) kill(message_pid_, SIGKILL);
}

void Session::start(const std::string& path, const std::vector<std::string>& args,
                    const std::vector<std::string>& extra_env) {
  if (pid_ > 0) fail("a session runs one program");
  out_path_ = temp_path("out");
  err_path_ = temp_path("err");
  std::vector<std::string> argv{path};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = program_env;
  env.push_back("DISPLAY=" + display_name_);
  // These follow the defaults, so a test can override one of them. For LD_PRELOAD a second
  // ASAN_OPTIONS entry is added, which replaces the first when the child applies them in order; it
  // therefore repeats the base options.
  for (const auto& kv : extra_env) {
    env.push_back(kv);
    // A preloaded library comes before the sanitizer runtime, which refuses
    // to start behind one unless told to accept it.
    if (kv.rfind("LD_PRELOAD=", 0) == 0) env.push_back(asan_options + ":verify_asan_link_order=0");
  }
  // Allegro's windowed mouse starts at the window's centre and then follows
  // the pointer's motion, as deltas from there. The window opens at the
  // display's top-left corner, so the pointer waits at its centre to match.
  XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), 320, 240, 0);
  XSync(dpy_, False);
  pid_ = spawn(argv, env, {}, out_path_, err_path_);
}

double Session::suspend(double seconds) {
  if (!running()) fail("no running program to suspend");
  kill(pid_, SIGSTOP);
  pause(seconds);
  // Read before SIGCONT, so whatever the program stamps after it resumes is not earlier than the
  // returned moment.
  double resumed = monotonic_now();
  kill(pid_, SIGCONT);
  return resumed;
}

// More than a query: when the program has ended, this call reaps it and stores its status, which
// wait_exit and the failure messages then use. A stopped program counts as running, because
// waitpid is not asked to report stops.
bool Session::running() {
  if (pid_ <= 0 || reaped_) return false;
  int status;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    reaped_ = true;
    status_ = decode(status);
    return false;
  }
  return true;
}

// Scans the root's children for a viewable window whose resource name is "allegro". Once found,
// its id stays in `window_` and later calls skip the scan. Other methods call this on first use,
// so they can throw its errors too.
unsigned long Session::wait_for_window(double timeout) {
  auto t0 = Clock::now();
  while (seconds_since(t0) < timeout) {
    Window root = DefaultRootWindow(dpy_), parent, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(dpy_, root, &root, &parent, &children, &n)) {
      for (unsigned int i = 0; i < n && !window_; i++) {
        XClassHint hint;
        if (XGetClassHint(dpy_, children[i], &hint)) {
          bool allegro = hint.res_name && strcmp(hint.res_name, "allegro") == 0;
          if (hint.res_name) XFree(hint.res_name);
          if (hint.res_class) XFree(hint.res_class);
          XWindowAttributes attr;
          if (allegro && XGetWindowAttributes(dpy_, children[i], &attr) &&
              attr.map_state == IsViewable)
            window_ = children[i];
        }
      }
      if (children) XFree(children);
    }
    if (window_) {
      int ox, oy;
      window_origin(&ox, &oy);
      // The starting pointer position set in start() matches the window's centre just when the
      // window sits at (0, 0): a 640x480 window there has its centre at (320, 240).
      if (ox != 0 || oy != 0) fail("the window did not open at the display's top-left corner");
      return window_;
    }
    // running() has just stored the status that the message prints, so it must be called before
    // status_.str().
    if (!running()) fail("the program ended (" + status_.str() + ") before its window appeared; stderr: " + stderr_text());
    pause(0.05);
  }
  fail("no program window within " + std::to_string(timeout) + " s");
}

std::string Session::window_title() {
  if (!window_) wait_for_window();
  char* name = nullptr;
  std::string title;
  if (XFetchName(dpy_, window_, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

void Session::press_close_button() {
  if (!window_) wait_for_window();
  XEvent ev;
  memset(&ev, 0, sizeof ev);
  // Builds the message a window manager would send under the WM_PROTOCOLS convention and sends it
  // straight to the window; this session starts no window manager to do it.
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window_;
  ev.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy_, window_, False, NoEventMask, &ev);
  // Xlib queues requests on the client side. Without a flush the event could stay there while the
  // test sleeps and waits for its effect; the input methods below flush for the same reason.
  XFlush(dpy_);
}

void Session::window_origin(int* x, int* y) {
  if (!window_) wait_for_window();
  Window child;
  XTranslateCoordinates(dpy_, window_, DefaultRootWindow(dpy_), 0, 0, x, y, &child);
}

Image Session::capture() {
  int ox, oy;
  window_origin(&ox, &oy);
  const int w = 640, h = 480;
  // Read from the root window: what a person would see at the window's place.
  XImage* xi = XGetImage(dpy_, DefaultRootWindow(dpy_), ox, oy, w, h, AllPlanes, ZPixmap);
  if (!xi) fail("cannot capture the window");
  // Counts the zero bits below a colour mask, so that a component can be moved down to bit 0. A
  // mask of 0xf800 gives 11, and shifting the mask itself by 11 gives 31, the component's largest
  // value.
  auto shift_of = [](unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      s++;
    }
    return s;
  };
  int rs = shift_of(xi->red_mask), gs = shift_of(xi->green_mask), bs = shift_of(xi->blue_mask);
  int rmax = int(xi->red_mask >> rs), gmax = int(xi->green_mask >> gs), bmax = int(xi->blue_mask >> bs);
  Image img(w, h);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      unsigned long p = XGetPixel(xi, x, y);
      Rgb c;
      // Scales each component to 0..255, whatever the display's depth. With a 5-bit red, 31
      // becomes 255 and 16 becomes 16 * 255 / 31 = 131, rounded down; an 8-bit component comes out
      // unchanged.
      c.r = int((p & xi->red_mask) >> rs) * 255 / rmax;
      c.g = int((p & xi->green_mask) >> gs) * 255 / gmax;
      c.b = int((p & xi->blue_mask) >> bs) * 255 / bmax;
      img.set(x, y, c);
    }
  }
  XDestroyImage(xi);
  return img;
}

// Fails for a picture that did not come, saving the last capture beside the test for a look.
[[noreturn]] static void fail_showing(const Image& img, double timeout, const std::string& what) {
  // The process id keeps test processes running side by side from overwriting each other's
  // picture; a later failure in the same process replaces the earlier one.
  std::string path = "/tmp/xsession-last-" + std::to_string(getpid()) + ".png";
  img.save(path);
  fail("the window did not show " + what + " within " + std::to_string(timeout) +
       " s (last capture: " + path + ")");
}

Image Session::wait_for(const std::function<bool(const Image&)>& pred, double timeout,
                        const std::string& what) {
  return wait_resending(pred, timeout, what, nullptr);
}

Image Session::wait_resending(const std::function<bool(const Image&)>& pred, double timeout,
                              const std::string& what, const std::function<void()>& resend) {
  // `sent` starts at the present because callers have already sent their input once, so the first
  // repeat comes about a second later.
  auto t0 = Clock::now(), sent = t0;
  Image img;
  // The body runs before the time check, so at least one capture is judged and fail_showing has a
  // real picture to save. The predicate is tried before a resend, so no further input goes out
  // once the picture has come.
  do {
    img = capture();
    if (pred(img)) return img;
    if (resend && seconds_since(sent) >= 1) {
      resend();
      sent = Clock::now();
    }
    pause(0.03);
  } while (seconds_since(t0) < timeout);
  fail_showing(img, timeout, what);
}

namespace {

// A key held down for as long as it lives, let go on every path.
class HeldKey {
 public:
  HeldKey(Session& s, const std::string& keysym) : s_(s), keysym_(keysym) { s_.key_down(keysym_); }
  ~HeldKey() {
    if (held_) s_.key_up(keysym_);
  }
  HeldKey(const HeldKey&) = delete;
  HeldKey& operator=(const HeldKey&) = delete;
  // Lets go and presses again.
  void again() {
    s_.key_up(keysym_);
    // The gap gives a program that polls its keys a chance to see the key up between the two
    // presses.
    pause(0.05);
    s_.key_down(keysym_);
  }
  // Leaves the key down after this one is gone.
  void keep() { held_ = false; }

 private:
  Session& s_;
  std::string keysym_;
  bool held_ = true;
};

}  // namespace

// Maps a key name to the physical key that carries it on this server's keyboard. No modifier is
// pressed along with it, so a name for a shifted character sends the plain key.
static unsigned int keycode_of(Display* dpy, const std::string& keysym) {
  KeySym sym = XStringToKeysym(keysym.c_str());
  if (sym == NoSymbol) fail("unknown keysym " + keysym);
  KeyCode code = XKeysymToKeycode(dpy, sym);
  if (!code) fail("no keycode for " + keysym);
  return code;
}

void Session::key_down(const std::string& keysym) {
  XTestFakeKeyEvent(dpy_, keycode_of(dpy_, keysym), True, 0);
  XFlush(dpy_);
}

void Session::key_up(const std::string& keysym) {
  XTestFakeKeyEvent(dpy_, keycode_of(dpy_, keysym), False, 0);
  XFlush(dpy_);
}

void Session::tap(const std::string& keysym, double hold) {
  key_down(keysym);
  pause(hold);
  key_up(keysym);
}

Image Session::hold_until(const std::string& keysym, const std::function<bool(const Image&)>& pred,
                          double timeout, const std::string& what) {
  // The key is let go when `held` leaves scope, whether wait_for returns or throws, and so after
  // the matching capture was taken.
  HeldKey held(*this, keysym);
  return wait_for(pred, timeout, what + " while " + keysym + " is held");
}

Image Session::press_until(const std::string& keysym, const std::function<bool(const Image&)>& pred,
                           double timeout, const std::string& what) {
  HeldKey held(*this, keysym);
  Image img = wait_resending(pred, timeout, what + " while " + keysym + " is pressed",
                             [&] { held.again(); });
  // Reached just on success. If the wait throws, keep() is skipped and the destructor releases the
  // key.
  held.keep();
  return img;
}

ExitStatus Session::hold_until_exit(const std::string& keysym, double timeout) {
  HeldKey held(*this, keysym);
  return wait_exit(timeout);
}

ExitStatus Session::tap_until_exit(const std::string& keysym, double timeout) {
  auto t0 = Clock::now();
  while (running() && seconds_since(t0) < timeout) {
    tap(keysym);
    // Waits up to half a second for the program to act on the release, checking every 50 ms. With
    // the 0.2 s hold, a round takes about 0.7 s, so 15 seconds allow some 21 taps.
    for (int i = 0; i < 10 && running(); i++) pause(0.05);
  }
  // Returns the status at once if running() already reaped the program; otherwise it allows one
  // more second before throwing.
  return wait_exit(1);
}

Image Session::point_at(int x, int y, const std::function<bool(const Image&)>& pred, double timeout,
                        const std::string& what) {
  move_mouse(x, y);
  return wait_resending(pred, timeout, what, [&] {
    // Repeating the same position would move nothing, so the pointer steps aside and back. The
    // step goes left, except at x = 0, where it goes to 1 to stay inside the window.
    move_mouse(x > 0 ? x - 1 : x + 1, y);
    move_mouse(x, y);
  });
}

void Session::move_mouse(int x, int y) {
  int ox, oy;
  // XTest takes positions on the screen, so the window's origin is added to the caller's window
  // coordinates.
  window_origin(&ox, &oy);
  XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), ox + x, oy + y, 0);
  XFlush(dpy_);
}

void Session::button_down(int button) {
  XTestFakeButtonEvent(dpy_, button, True, 0);
  XFlush(dpy_);
}

void Session::button_up(int button) {
  XTestFakeButtonEvent(dpy_, button, False, 0);
  XFlush(dpy_);
}

void Session::click(int button, double hold) {
  button_down(button);
  pause(hold);
  button_up(button);
}

std::string Session::wait_for_message(double timeout) {
  auto t0 = Clock::now();
  while (seconds_since(t0) < timeout) {
    if (DIR* dir = opendir("/proc")) {
      while (dirent* e = readdir(dir)) {
        pid_t p = atoi(e->d_name);
        // atoi gives 0 for entries of /proc that are not process numbers. The box found last time
        // is skipped, so a second call waits for a new one.
        if (p <= 0 || p == message_pid_) continue;
        std::vector<std::string> args = cmdline(p);
        if (args.empty()) continue;
        // Strips the directory: "/usr/bin/xmessage" gives "xmessage". Without a slash, rfind
        // returns npos, and adding 1 wraps to 0, which keeps the whole name.
        std::string prog = args[0].substr(args[0].rfind('/') + 1);
        if (prog == "xmessage" && descends_from(p, pid_)) {
          // Once its window is mapped the box is on screen.
          message_pid_ = p;
          closedir(dir);
          pause(0.2);
          // The box's text is taken to be the last argument on its command line.
          return args.back();
        }
      }
      closedir(dir);
    }
    if (!running()) fail("the program ended (" + status_.str() + ") without showing a message box; stderr: " + stderr_text());
    pause(0.05);
  }
  fail("no message box within " + std::to_string(timeout) + " s");
}

void Session::dismiss_message() {
  if (message_pid_ <= 0) fail("no message box to dismiss");
  // `message_pid_` keeps its value afterwards, which is how wait_for_message knows to pass over
  // this box. Signal 0 in the loop below still succeeds for a dead process until its parent reaps
  // it; after 5 seconds the wait ends without an error.
  kill(message_pid_, SIGTERM);
  // The program reaps its box; wait until it is gone from the process table.
  auto t0 = Clock::now();
  while (kill(message_pid_, 0) == 0 && seconds_since(t0) < 5) pause(0.02);
}

ExitStatus Session::wait_exit(double timeout) {
  if (pid_ <= 0) fail("no program was started");
  // A second waitpid on a reaped child would fail, so the stored status is returned instead. That
  // makes repeated calls valid, as well as calls after running() has noticed the end.
  if (!reaped_) {
    int status;
    if (!wait_pid(pid_, timeout, &status))
      fail("the program did not end within " + std::to_string(timeout) + " s");
    reaped_ = true;
    status_ = decode(status);
  }
  return status_;
}

// Reads the file as it is now. While the program runs, text still in its own stdio buffers is
// missing, so read after wait_exit for the complete output.
std::string Session::stdout_text() const { return read_file(out_path_); }
std::string Session::stderr_text() const { return read_file(err_path_); }

}  // namespace xsession
