/*
 * Holds the test's side of the call log. A Spy creates a temporary log file, env() passes its path
 * and the recording options to the program, and calls() parses what has been appended so far,
 * which wait_for polls until a predicate accepts it. The log is deleted with the Spy, so the
 * object has to live as long as the program is observed.
 */
#include "spy.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "xsession.h"

namespace xsession {

std::string Call::str() const {
  std::string s = name + (main_thread ? "" : " (other thread)");
  for (long a : args) s += " " + std::to_string(a);
  return s;
}

Spy::Spy(const std::vector<int>& refused_depths, Timers timers) : timers_(timers) {
  char name[] = "/tmp/allegro-spy-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("cannot create the spy's log");
  // Just the unique path is needed here: the preloaded library opens the file itself, in append
  // mode.
  close(fd);
  log_path_ = name;
  // {15, 16} becomes "15,16"; an empty list leaves the variable out of env().
  for (int d : refused_depths) refused_ += (refused_.empty() ? "" : ",") + std::to_string(d);
}

Spy::~Spy() { unlink(log_path_.c_str()); }

std::vector<std::string> Spy::env() const {
  std::vector<std::string> env{std::string("LD_PRELOAD=") + ALLEGRO_SPY,
                               "ALLEGRO_SPY_LOG=" + log_path_};
  if (!refused_.empty()) env.push_back("ALLEGRO_SPY_REFUSE_DEPTHS=" + refused_);
  if (timers_ == Timers::calls) env.push_back("ALLEGRO_SPY_TIMERS=1");
  return env;
}

std::vector<Call> Spy::calls() const {
  std::vector<Call> calls;
  std::ifstream in(log_path_);
  std::string line;
  while (std::getline(in, line)) {
    if (in.eof()) break;  // a record still being written has no newline yet
    std::istringstream fields(line);
    Call c;
    long long ns;
    int main_thread;
    if (!(fields >> c.name >> ns >> main_thread >> c.pid)) continue;
    c.time = ns * 1e-9;
    c.main_thread = main_thread != 0;
    long a;
    while (fields >> a) c.args.push_back(a);
    calls.push_back(c);
  }
  return calls;
}

std::vector<Call> Spy::wait_for(const std::function<bool(const std::vector<Call>&)>& pred,
                                double timeout, const std::string& what) {
  double t0 = monotonic_now();
  for (;;) {
    // The whole log is read again each round, and the predicate is tried before the clock, so even
    // a zero timeout gets one check.
    std::vector<Call> c = calls();
    if (pred(c)) return c;
    if (monotonic_now() - t0 >= timeout)
      throw std::runtime_error("the program did not make " + what + " within " +
                               std::to_string(timeout) + " s");
    pause(0.02);
  }
}

std::vector<Call> program_calls(const std::vector<Call>& calls) {
  std::vector<Call> own;
  for (const Call& c : calls)
    if (c.pid == calls.front().pid) own.push_back(c);
  return own;
}

}  // namespace xsession
