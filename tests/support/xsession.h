// One private X session for an end-to-end test: its own Xvfb display, the
// program under test as a child process, real key and mouse events through
// XTest, window captures, Allegro's message boxes and the exit status.
// Everything it starts is stopped when the session is destroyed, on every path.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace xsession {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Rgb& o) const { return !(*this == o); }
  // Equal within `tolerance` on each component (16-bit modes round colours).
  bool near(const Rgb& o, int tolerance) const;
  std::string str() const;
};

class Image {
 public:
  Image() = default;
  Image(int w, int h) : w_(w), h_(h), px_(size_t(w) * h) {}
  int width() const { return w_; }
  int height() const { return h_; }
  Rgb at(int x, int y) const { return px_[size_t(y) * w_ + x]; }
  void set(int x, int y, Rgb c) { px_[size_t(y) * w_ + x] = c; }
  // Writes the image as a PNG (through ImageMagick when present, else PPM).
  void save(const std::string& path) const;

 private:
  int w_ = 0, h_ = 0;
  std::vector<Rgb> px_;
};

struct ExitStatus {
  bool exited = false;    // ended through exit or a return from main
  int code = -1;          // its exit code when `exited`
  bool signaled = false;  // killed by a signal
  int signal = 0;
  std::string str() const;
};

// Runs a program with no DISPLAY at all and waits for it (killing it after
// `timeout` seconds). Its standard output and error are returned through the
// pointers when they are not null.
ExitStatus run_without_display(const std::string& path, const std::vector<std::string>& args,
                               double timeout, std::string* out = nullptr,
                               std::string* err = nullptr);

class Session {
 public:
  Session();  // starts a private Xvfb (1024x768x24); throws on failure
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const std::string& display_name() const { return display_name_; }

  // Starts the program on this display, in its own process group, with the
  // extra environment variables in `env` ("NAME=value"; see Spy::env).
  void start(const std::string& path, const std::vector<std::string>& args = {},
             const std::vector<std::string>& env = {});
  bool running();
  pid_t pid() const { return pid_; }
  // Stops the whole program (all its threads, Allegro's timer among them)
  // for `seconds`, then lets it go on; returns monotonic_now() at the
  // moment it was let go.
  double suspend(double seconds);

  // Waits until the program's Allegro window is mapped and returns its id.
  unsigned long wait_for_window(double timeout = 15);
  // The window's title (WM_NAME).
  std::string window_title();
  // Asks the window to close as its close button would (WM_DELETE_WINDOW).
  void press_close_button();

  // What the program's window shows now, 640x480 from its top-left corner.
  Image capture();
  // Captures until `pred` holds (returns that capture) or throws after
  // `timeout` seconds, saving the last capture beside the test for a look.
  Image wait_for(const std::function<bool(const Image&)>& pred, double timeout = 10,
                 const std::string& what = "the expected picture");

  // Keys by X keysym name ("Escape", "Return", "space", "Left", "a").
  void key_down(const std::string& keysym);
  void key_up(const std::string& keysym);
  // Holds a key long enough for a program that polls Allegro's key array.
  void tap(const std::string& keysym, double hold = 0.2);
  // Holds a key down until the window shows `pred` (returns that capture),
  // however long a busy program takes to look at its keys; lets go on every path.
  Image hold_until(const std::string& keysym, const std::function<bool(const Image&)>& pred,
                   double timeout = 10, const std::string& what = "the expected picture");
  // Presses a key and keeps it down until the window shows `pred`, pressing it
  // again each second meanwhile: a press made before the program has its
  // keyboard is lost, and a key held since then is never seen. The key stays
  // down when this returns; on failure it is let go.
  Image press_until(const std::string& keysym, const std::function<bool(const Image&)>& pred,
                    double timeout = 15, const std::string& what = "the expected picture");
  // Holds a key down until the program ends and returns how it ended.
  ExitStatus hold_until_exit(const std::string& keysym, double timeout = 15);
  // Taps a key again and again until the program ends, for a program that
  // acts on the key's release, which a busy program may not see in one tap.
  ExitStatus tap_until_exit(const std::string& keysym, double timeout = 15);
  // Moves the pointer to (x, y) in the window's coordinates. Allegro's mouse
  // follows the pointer's motion, so it reaches the same place as long as
  // the pointer stays within the window.
  void move_mouse(int x, int y);
  // Moves the pointer to (x, y) and captures until `pred` holds (returns that
  // capture). Allegro passes over pointer motion that comes too soon after it
  // has placed its mouse itself, so the motion is sent again, by way of a
  // neighbouring pixel, for as long as the window does not show it.
  Image point_at(int x, int y, const std::function<bool(const Image&)>& pred, double timeout = 10,
                 const std::string& what = "the expected picture");
  void button_down(int button = 1);
  void button_up(int button = 1);
  void click(int button = 1, double hold = 0.1);

  // Waits for a message box of the program (an xmessage child) and returns
  // its text; throws on timeout.
  std::string wait_for_message(double timeout = 15);
  // Dismisses the message box that wait_for_message found.
  void dismiss_message();

  // Waits for the program to end; throws if it is still running after `timeout`.
  ExitStatus wait_exit(double timeout = 15);

  std::string stdout_text() const;
  std::string stderr_text() const;

 private:
  void connect();
  void kill_program();
  void window_origin(int* x, int* y);
  // wait_for, calling `resend` (when given) each second the picture has not come.
  Image wait_resending(const std::function<bool(const Image&)>& pred, double timeout,
                       const std::string& what, const std::function<void()>& resend);

  pid_t xvfb_pid_ = -1;
  std::string display_name_;
  Display* dpy_ = nullptr;
  pid_t pid_ = -1;
  bool reaped_ = false;
  ExitStatus status_;
  unsigned long window_ = 0;
  pid_t message_pid_ = -1;
  std::string out_path_, err_path_;
};

// Sleeps for the given number of seconds.
void pause(double seconds);

// Whether this machine has a sound device (ALSA or OSS); without one, a
// program that starts sound fails to.
bool has_sound_device();

// Seconds on the monotonic clock: the one every timing of the harness uses,
// and the one the spy stamps its records with in the program's process.
double monotonic_now();

}  // namespace xsession
