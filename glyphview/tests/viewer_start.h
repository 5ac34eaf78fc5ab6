// Starting a viewer build in an end-to-end test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xsession.h"

// Starts the build at `path` and gets past its start-up: on a machine without
// a sound card the failed first sound start shows its two boxes, which are
// read and dismissed.
inline void start_viewer(xsession::Session& s, const std::string& path, const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {}) {
  s.start(path, args, env);
  s.wait_for_window(30);
  if (xsession::has_sound_device()) return;
  EXPECT_EQ(s.wait_for_message(30), "ERROR:  Failure to install sound.  Attempting to run without sound.\n");
  s.dismiss_message();
  std::string report = s.wait_for_message();
  EXPECT_EQ(report.rfind("REPORT:  ", 0), 0u) << report;
  s.dismiss_message();
}
