// Shared set-up of the viewer's unit tests: Allegro without a display at 32
// bits with the PNG loader, a fresh back buffer, the viewer in its start
// state, and a folder for the pictures a test writes.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>
#include <loadpng.h>

#include <string>

#include "headless.h"
#include "pictures.h"
#include "viewer.h"

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::start(32);
    register_png_file_type();
    reset_viewer();
    buffer = create_bitmap(640, 480);
    clear_to_color(screen, 0);
    key[KEY_ENTER] = 0;
    key[KEY_ESC] = 0;
  }
  void TearDown() override {
    key[KEY_ENTER] = 0;
    key[KEY_ESC] = 0;
    destroy_bitmap(buffer);
    buffer = nullptr;
  }

  // game_init on `path`, with the text of the boxes it showed (without a
  // system driver allegro_message writes to standard output).
  int load(const std::string& path, std::string* boxes = nullptr) {
    std::string copy = path;
    ::testing::internal::CaptureStdout();
    int result = game_init(copy.data());
    std::string out = ::testing::internal::GetCapturedStdout();
    if (boxes) *boxes = out;
    return result;
  }

  pictures::Folder folder;
};

inline pictures::Rgb8 rgb8(int r, int g, int b) { return {r, g, b}; }
