// Shared set-up of rockspin's unit tests: Allegro without a display at 16
// bits, the sprites rendered, an empty field and no keys down.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>

#include "field.h"
#include "headless.h"

const double kPi = 3.14159265358979323846;

class FieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::start(16);
    reset_field();
    ASSERT_TRUE(init_graphics());
    objects.clear();  // each test builds the field it needs
    for (int k : {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_SPACE, KEY_ESC}) key[k] = 0;
    buffer = create_bitmap(640, 480);
    clear_to_color(buffer, 0);
  }
  void TearDown() override {
    destroy_bitmap(buffer);
    destroy_sprites();
    reset_field();
  }

  // A ship standing still at (x, y) facing `heading`, as the first object.
  obj& put_ship(float x = 320, float y = 240, float heading = kPi / 2, float speed = 0) {
    objects.push_back({player, x, y, heading, 0, speed, heading});
    return objects.back();
  }
  obj& put_asteroid(float x, float y, float heading = 0, float speed = 0, float angle = 0,
                    float spin = 0) {
    objects.push_back({asteroid1, x, y, angle, spin, speed, heading});
    return objects.back();
  }
  obj& put_shot(float x, float y, float heading = kPi / 2, float speed = 5) {
    objects.push_back({bullet, x, y, heading, 0, speed, heading});
    return objects.back();
  }
  int shots() const {
    int n = 0;
    for (const obj& o : objects) n += o.sprite == bullet;
    return n;
  }

  BITMAP* buffer = nullptr;
};

inline bool white_at(BITMAP* bmp, int x, int y) {
  return headless::pixel(bmp, x, y) == headless::Rgb{255, 255, 255};
}
