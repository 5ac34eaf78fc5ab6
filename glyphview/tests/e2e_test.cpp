// Both viewers as a person sees them: real windows on a private X display,
// real key presses, message boxes and exit statuses.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include <ostream>
#include <string>
#include <vector>

#include "glyphs.h"
#include "pictures.h"
#include "viewer_start.h"
#include "xsession.h"

using pictures::Rgb8;
using xsession::Image;
using xsession::Rgb;
using xsession::Session;

namespace {

struct Build {
  const char* name;
  const char* path;
  int prompt_y;  // where the build draws the prompt
};

void PrintTo(const Build& b, std::ostream* os) { *os << b.name; }

const Build builds[] = {{"glyphview_r", PROGRAM_R, 470}, {"glyphview", PROGRAM, 200}};

const char* const prompt = "Press ENTER to go to the next image";
const Rgb white{255, 255, 255}, black{0, 0, 0};

// The text of a box as the harness reads it from xmessage.
std::string box(const std::string& message) {
  return !message.empty() && message.back() == '\n' ? message : message + "\n";
}

char glyph(Rgb8 c) { return "#XPC+-,."[(c.r + c.g + c.b) / 100]; }

Rgb rgb(Rgb8 c) { return {c.r, c.g, c.b}; }

// The names of the processes whose parent is `pid`.
std::vector<std::string> children_of(pid_t pid) {
  std::vector<std::string> names;
  DIR* dir = opendir("/proc");
  if (!dir) return names;
  while (dirent* e = readdir(dir)) {
    std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    pid_t parent = -1;
    rest >> state >> parent;
    if (parent == pid) names.push_back(line.substr(open + 1, close - open - 1));
  }
  closedir(dir);
  return names;
}

// Colours that run through every brightness band, none of them the mask colour.
Rgb8 pattern(int x, int y) { return {x * 3 % 256, y * 4 % 256, (x + y) * 5 % 256}; }
Rgb8 red_px(int, int) { return {255, 0, 0}; }
Rgb8 blue_px(int, int) { return {0, 0, 255}; }

class ViewerWindow : public ::testing::TestWithParam<Build> {
 protected:
  void start(const std::vector<std::string>& args) { start_viewer(s, GetParam().path, args); }

  bool prompt_shown(const Image& img) {
    return xsession::text_at(img, 200, GetParam().prompt_y, prompt, white);
  }

  // Waits for the prompt and a picture of one pure colour ("P") in the top-left cell.
  Image wait_for_picture(Rgb colour, const std::string& what) {
    return s.wait_for(
        [&](const Image& i) { return prompt_shown(i) && xsession::text_at(i, 0, 0, "P", colour, black); },
        20, what);
  }

  pictures::Folder folder;
  Session s;
};

TEST_P(ViewerWindow, ShowsEachPixelAsItsGlyphInItsColourAndEnterEndsWithStatus0) {
  std::string path = folder.write("pattern.bmp", pictures::bmp(80, 60, pattern));
  start({path});
  Image img = s.wait_for([&](const Image& i) { return prompt_shown(i); }, 20, "the prompt");
  int prompt_row = GetParam().prompt_y / 8;
  for (int y = 0; y < 60; y++)
    for (int x = 0; x < 80; x++) {
      // The prompt is drawn over its cells.
      bool under_prompt = x >= 25 && x <= 59 && (y == prompt_row || y == prompt_row + 1);
      if (under_prompt) continue;
      Rgb8 c = pattern(x, y);
      std::string bad = xsession::text_mismatch(img, 8 * x, 8 * y, std::string(1, glyph(c)), rgb(c), black);
      ASSERT_EQ(bad, "") << "cell " << x << "," << y;
    }
  EXPECT_EQ(s.tap_until_exit("Return", 20).str(), "exit status 0");
}

TEST_P(ViewerWindow, BadFilesShowTheirBoxesInOrderAndTheExitStatusIs1) {
  std::vector<pictures::BadInput> bad = pictures::bad_inputs(folder);
  std::vector<std::string> args;
  for (const pictures::BadInput& b : bad) args.push_back(b.path);
  args.push_back(folder.write("good.png", pictures::png(2, 2, blue_px)));
  start(args);
  // Each box comes within the loader's time limit (2 s) of the last one's
  // end, while the viewer has no process but its box.
  for (const pictures::BadInput& b : bad) {
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(s.wait_for_message(), box(b.message)) << b.what;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(4000)) << b.what;
    EXPECT_EQ(children_of(s.pid()), std::vector<std::string>{"xmessage"}) << b.what;
    s.dismiss_message();
  }
  wait_for_picture({0, 0, 255}, "the good picture after the bad ones");
  EXPECT_EQ(children_of(s.pid()), std::vector<std::string>{}) << "a loader is left";
  EXPECT_EQ(s.tap_until_exit("Return", 20).str(), "exit status 1");
}

TEST_P(ViewerWindow, WithoutPathsItAsksForThemAndExitsWithStatus1) {
  start({});
  EXPECT_EQ(s.wait_for_message(),
            box("Please enter the path(s) of a bitmap image on the command line."));
  s.dismiss_message();
  EXPECT_EQ(s.wait_exit(20).str(), "exit status 1");
}

TEST_P(ViewerWindow, EscHeldRunsThroughTheRemainingPictures) {
  std::string a = folder.write("a.bmp", pictures::bmp(4, 4, red_px));
  std::string b = folder.write("b.bmp", pictures::bmp(4, 4, blue_px));
  start({a, b, a, b});
  wait_for_picture({255, 0, 0}, "the first picture");
  s.key_down("Escape");
  EXPECT_EQ(s.wait_exit(20).str(), "exit status 0");
  s.key_up("Escape");
}

TEST_P(ViewerWindow, WithoutADisplayItSaysWhyAndExitsWithStatus1) {
  std::string out, err;
  xsession::ExitStatus st = xsession::run_without_display(GetParam().path, {"x.bmp"}, 20, &out, &err);
  EXPECT_EQ(st.str(), "exit status 1");
  EXPECT_NE(err.find(std::string(GetParam().name) + ": cannot start Allegro"), std::string::npos) << err;
  EXPECT_NE(out.find("ERROR:  Failed to initialize allegro library.  Terminating program.\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("REPORT:  "), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Builds, ViewerWindow, ::testing::ValuesIn(builds),
                         [](const ::testing::TestParamInfo<Build>& info) { return std::string(info.param.name); });

// The full build: ENTER held freezes the picture until its release, and
// the next picture starts with ENTER up.
TEST(FullBuild, EnterHeldFreezesThePictureUntilReleased) {
  pictures::Folder folder;
  Session s;
  std::vector<std::string> args = {folder.write("a.bmp", pictures::bmp(4, 4, red_px)),
                                   folder.write("b.bmp", pictures::bmp(4, 4, blue_px))};
  start_viewer(s, PROGRAM_R, args);
  auto shows = [](Rgb c) {
    return [c](const Image& i) {
      return xsession::text_at(i, 200, 470, prompt, white) && xsession::text_at(i, 0, 0, "P", c, black);
    };
  };
  s.wait_for(shows({255, 0, 0}), 20, "the first picture");
  s.key_down("Return");
  xsession::pause(1.0);
  EXPECT_TRUE(shows({255, 0, 0})(s.capture())) << "the first picture stays while ENTER is down";
  EXPECT_TRUE(s.running());
  s.key_up("Return");
  s.wait_for(shows({0, 0, 255}), 20, "the second picture after the release");
  xsession::pause(0.5);
  EXPECT_TRUE(s.running()) << "the second picture waits for its own ENTER";
  EXPECT_EQ(s.tap_until_exit("Return", 20).str(), "exit status 0");
}

// The variant: a press still held when the next picture starts ends it too.
TEST(VariantBuild, EnterHeldEndsEveryRemainingPicture) {
  pictures::Folder folder;
  Session s;
  std::vector<std::string> args = {folder.write("a.bmp", pictures::bmp(4, 4, red_px)),
                                   folder.write("b.bmp", pictures::bmp(4, 4, blue_px)),
                                   folder.write("c.bmp", pictures::bmp(4, 4, red_px))};
  start_viewer(s, PROGRAM, args);
  s.wait_for(
      [](const Image& i) {
        return xsession::text_at(i, 200, 200, prompt, white) &&
               xsession::text_at(i, 0, 0, "P", {255, 0, 0}, black);
      },
      20, "the first picture");
  s.key_down("Return");
  EXPECT_EQ(s.wait_exit(20).str(), "exit status 0");
  s.key_up("Return");
}

}  // namespace
