// The unit tests' main. Pictures are loaded by a copy of the running
// executable in a loader role, here this test program itself.
#include <gtest/gtest.h>

#include "picture_loader.h"

int main(int argc, char** argv) {
  serve_as_loader_if_asked(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
