// Shared set-up of flocksight's unit tests: Allegro without a display at
// 32 bits, a fresh back buffer and the scene in its start state.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>

#include "headless.h"
#include "scene.h"
#include "textcell.h"

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::start(32);
    buffer = create_bitmap(640, 480);
    clear_to_color(buffer, makecol32(255, 0, 255));
    reference = create_bitmap(640, 480);
    clear_to_color(reference, makecol32(255, 0, 255));
    reset_scene();
    gotoXY(0, 0);
    setFG(255, 255, 255);
    setBG(-1);
    mouse_x = 320;
    mouse_y = 240;
    key[KEY_ESC] = 0;
  }
  void TearDown() override {
    destroy_bitmap(reference);
    destroy_bitmap(buffer);
    buffer = nullptr;
  }

  // Draws one character cell the way the scene should have drawn it.
  void expect_cell(int col, int row, char c, int fg_colour, int bg_colour) {
    char s[2] = {c, 0};
    textout_ex(reference, font, s, 8 * col, 8 * row, fg_colour, bg_colour);
  }

  BITMAP* reference = nullptr;
};

inline int rgb(int r, int g, int b) { return makecol32(r, g, b); }
