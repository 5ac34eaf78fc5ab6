// Allegro for unit tests, without a display: memory bitmaps, the built-in
// font and colours, plus a memory bitmap standing in for the screen.
#pragma once

#include <allegro.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace headless {

// Starts Allegro without a system driver at colour `depth` (once per process;
// a later call only changes the depth) and makes `screen` a w x h memory
// bitmap that SCREEN_W and SCREEN_H report.
void start(int depth, int w = 640, int h = 480);

// Components of a pixel of a bitmap of the current depth.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
Rgb pixel(BITMAP* bmp, int x, int y);

// Number of pixels in which two bitmaps of the same size differ.
int differing_pixels(BITMAP* a, BITMAP* b);

// Stands in for Allegro's timer thread while it lives: calls `callback`
// every `period` (headless, Allegro's own timer cannot be installed).
class Ticker {
 public:
  Ticker(void (*callback)(), std::chrono::milliseconds period)
      : thread_([this, callback, period] {
          while (!stop_) {
            callback();
            std::this_thread::sleep_for(period);
          }
        }) {}
  ~Ticker() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace headless
