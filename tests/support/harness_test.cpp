// The harness itself: message boxes are found, read and dismissed, and a
// program that is still running when a session ends is stopped.
#include <gtest/gtest.h>
#include <signal.h>

#include "xsession.h"

TEST(Harness, FindsReadsAndDismissesAMessageBox) {
  xsession::Session s;
  s.start(PROBE, {"Couldn't open 100%s.bmp"});
  EXPECT_EQ(s.wait_for_message(), "Couldn't open 100%s.bmp\n");
  EXPECT_TRUE(s.running()) << "the program waits while its box is up";
  s.dismiss_message();
  EXPECT_EQ(s.wait_exit().str(), "exit status 3");
}

TEST(Harness, StopsTheProgramAndItsBoxWhenTheSessionEnds) {
  pid_t pid;
  {
    xsession::Session s;
    s.start(PROBE, {"left open"});
    s.wait_for_message();
    pid = s.pid();
  }
  EXPECT_NE(kill(pid, 0), 0) << "the program must be gone";
}
