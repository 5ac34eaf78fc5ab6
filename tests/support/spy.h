// What a program under test asks Allegro for, seen from outside: the session
// preloads allegro_spy into the program, which records its calls of a few of
// Allegro's functions (colour depth, graphics mode, rest, blit) with the time
// and the thread of each call.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace xsession {

// One call the program made.
struct Call {
  std::string name;          // "set_color_depth", "set_gfx_mode", "rest" or "blit"
  double time = 0;           // when it was made, on the clock of monotonic_now()
  bool main_thread = false;  // made by the program's main thread
  // set_color_depth: depth
  // set_gfx_mode:    card, w, h, v_w, v_h, result, screen depth, screen w, screen h, windowed
  // rest:            milliseconds
  // blit:            1 when the destination is `screen`, width, height
  std::vector<long> args;
  std::string str() const;
};

// Seconds on the monotonic clock, the one the spy stamps its records with.
double monotonic_now();

class Spy {
 public:
  // `refused_depths`: colour depths at which the program's set_gfx_mode is to
  // fail, as on a display that has no such mode.
  explicit Spy(const std::vector<int>& refused_depths = {});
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
};

}  // namespace xsession
