// Shared set-up of arrowrush's unit tests: Allegro without a display at
// 32 bits, fresh bitmaps, the race in its start state and a scripted key
// buffer standing in for the keyboard.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>

#include "headless.h"
#include "race.h"

namespace fake_keys {

// Presses waiting in the key buffer, as readkey() returns them.
inline std::deque<int> waiting;
// Times readkey() found the buffer empty and so waited for a new press.
inline int presses_waited_for = 0;

inline int keypressed_hook() { return !waiting.empty(); }
inline int readkey_hook() {
  if (waiting.empty()) {
    presses_waited_for++;
    return (KEY_A << 8) | 'a';
  }
  int k = waiting.front();
  waiting.pop_front();
  return k;
}

// Queues presses of the given scancodes.
inline void type(std::initializer_list<int> scancodes) {
  for (int s : scancodes) waiting.push_back(s << 8);
}

}  // namespace fake_keys

class RaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::start(32);
    static bool hooked = false;
    if (!hooked) {
      install_keyboard_hooks(fake_keys::keypressed_hook, fake_keys::readkey_hook);
      hooked = true;
    }
    fake_keys::waiting.clear();
    fake_keys::presses_waited_for = 0;
    key[KEY_ESC] = 0;
    buf = create_bitmap(640, 480);
    buf2 = create_bitmap(640, 480);
    reference = create_bitmap(640, 480);
    clear_bitmap(reference);
    reset_race();
    newLevel(1);
  }
  void TearDown() override {
    // Play never reads an empty buffer: it always asks keypressed() first.
    EXPECT_EQ(fake_keys::presses_waited_for, expected_waits);
    destroy_bitmap(reference);
    destroy_bitmap(buf2);
    destroy_bitmap(buf);
    buf = buf2 = nullptr;
  }

  // Replaces the row with arrows of the given types, unanswered.
  void set_row(std::initializer_list<int> types) {
    int i = 0;
    for (int t : types) {
      a[i] = Arrow(t, i, 6);
      i++;
    }
  }

  BITMAP* reference = nullptr;
  int expected_waits = 0;
};

inline int rgb(int r, int g, int b) { return makecol(r, g, b); }
