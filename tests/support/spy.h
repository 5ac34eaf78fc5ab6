// What a program under test asks Allegro for, seen from outside: the session
// preloads allegro_spy into the program, which records its calls of a few of
// Allegro's functions (colour depth, graphics mode, rest, blit, the timer
// installs and, when asked, every call of a timer callback) with the time, the
// thread and the process of each call. The process tells the program's own
// calls from those of the children it starts, which inherit the spy.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "xsession.h"

namespace xsession {

// One call the program made.
struct Call {
  // "set_color_depth", "set_gfx_mode", "rest", "blit", "install_int_ex",
  // "install_int" or "timer"
  std::string name;
  double time = 0;           // when it was made, on the clock of monotonic_now()
  bool main_thread = false;  // made by its process's main thread
  long pid = 0;              // the process that made it
  // set_color_depth: depth
  // set_gfx_mode:    card, w, h, v_w, v_h, result, screen depth, screen w, screen h, windowed
  // rest:            milliseconds
  // blit:            1 when the destination is `screen`, width, height
  // install_int_ex:  callback, speed (in 1/1193181 s)
  // install_int:     callback, milliseconds
  // timer:           callback (a call of it, stamped when it returned)
  // A callback is numbered by the order of its first install, from 0.
  std::vector<long> args;
  std::string str() const;
};

class Spy {
 public:
  // `refused_depths`: colour depths at which the program's set_gfx_mode is to
  // fail, as on a display that has no such mode.
  enum class Timers { installs, calls };  // what is recorded of the timers
  explicit Spy(const std::vector<int>& refused_depths = {}, Timers timers = Timers::installs);
  ~Spy();
  Spy(const Spy&) = delete;
  Spy& operator=(const Spy&) = delete;

  // The environment that puts the spy into a program: Session::start's `env`.
  std::vector<std::string> env() const;

  // Every call recorded so far, in the order they were made.
  std::vector<Call> calls() const;
  // Waits until `pred` holds for the calls recorded so far and returns them;
  // throws after `timeout` seconds.
  std::vector<Call> wait_for(const std::function<bool(const std::vector<Call>&)>& pred,
                             double timeout = 15, const std::string& what = "the expected calls");

 private:
  std::string log_path_;
  std::string refused_;
  Timers timers_;
};

// The calls of the process that made the first of `calls`: the program's own.
std::vector<Call> program_calls(const std::vector<Call>& calls);

}  // namespace xsession
