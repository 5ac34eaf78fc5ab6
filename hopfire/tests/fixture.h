// Shared set-up of hopfire's unit tests: Allegro without a display at 32
// bits, a fresh back buffer, no keys down and the game before its first frame.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "game.h"
#include "headless.h"

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::start(32);
    buffer = create_bitmap(640, 480);
    clear_to_color(buffer, makecol(0, 0, 0));
    clear_to_color(screen, makecol(0, 0, 0));
    reset_game();
    release_all();
    srand(1);  // the sequence of a program that never seeds
  }
  void TearDown() override {
    release_all();
    destroy_bitmap(buffer);
    buffer = nullptr;
  }

  static void release_all() {
    for (int k : {KEY_ESC, KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_SPACE}) key[k] = 0;
  }

  // A frame's logic and its count, without drawing or pacing.
  static void frame() {
    logic();
    loop_num += 1;
  }
};
