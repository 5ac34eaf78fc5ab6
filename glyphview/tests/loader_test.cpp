// Loading in a loader process: a loader that runs too long or grows too big
// is a failed load, ended within its limit, and the viewer goes on; a picture
// too large to show comes back as its size alone.
#include <chrono>

#include "fixture.h"
#include "picture_loader.h"

using pictures::Rgb8;
using Clock = std::chrono::steady_clock;

namespace {

Rgb8 white(int, int) { return {255, 255, 255}; }

}  // namespace

TEST_F(ViewerTest, ALoaderPastTheTimeLimitIsAFileThatCannotBeOpened) {
  pictures::Bytes far = pictures::bmp(4, 3, white);
  far[10] = far[11] = far[12] = 0xff;
  far[13] = 0x7f;  // Allegro's loader reads its way to offset 0x7FFFFFFF: seconds
  const std::string slow = folder.write("far.bmp", far);
  const std::string next = folder.write("next.bmp", pictures::bmp(3, 2, white));
  const int limit = LoadLimits().milliseconds;
  auto t0 = Clock::now();
  std::string boxes;
  EXPECT_EQ(load(slow, &boxes), 1);
  auto took = Clock::now() - t0;
  EXPECT_EQ(boxes, "Could not open " + slow);
  EXPECT_GE(took, std::chrono::milliseconds(limit));
  EXPECT_LT(took, std::chrono::milliseconds(limit + 500));
  ASSERT_EQ(load(next, &boxes), 0);
  EXPECT_EQ(boxes, "");
  EXPECT_EQ(txt[2][1].ch, '.');
  EXPECT_EQ(txt[3][1].ch, ' ');
}

TEST_F(ViewerTest, ALoaderPastTheMemoryLimitIsStoppedThere) {
  // Allegro makes a bitmap of the claimed 20000 x 20000 pixels and fills it.
  const std::string big = folder.write("big.bmp", pictures::bmp_claiming(20000, 20000));
  LoadLimits limits;
  limits.milliseconds = 60000;
  limits.resident_bytes = 64L << 20;
  auto t0 = Clock::now();
  EXPECT_FALSE(load_picture(big.c_str(), limits).loaded);
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(30)) << "stopped by its memory, not its time";
}

TEST_F(ViewerTest, APictureTooLargeToShowComesBackAsItsSizeAlone) {
  const std::string wide = folder.write("wide.bmp", pictures::bmp(640, 2, white));
  Picture p = load_picture(wide.c_str());
  EXPECT_TRUE(p.loaded);
  EXPECT_EQ(p.w, 640);
  EXPECT_EQ(p.h, 2);
  EXPECT_TRUE(p.rgb.empty());
}
