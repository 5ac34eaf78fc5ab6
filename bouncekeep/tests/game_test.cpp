// The game's logic step and frame on memory bitmaps at 16 bits, with the key
// array set by hand.
#include <allegro.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game.h"
#include "headless.h"

namespace {

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::start(16);
    std::memset(const_cast<char*>(key), 0, KEY_MAX);
    clear(screen);
    game = std::make_unique<CGame>();
    ASSERT_NE(game->GetBuffer(), nullptr);
  }
  void TearDown() override { std::memset(const_cast<char*>(key), 0, KEY_MAX); }

  CBall& ball() { return *game->GetBall(); }
  CPaddle& paddle() { return *game->GetPaddle(); }

  // Puts the ball where the next frame's move takes it to (x, y).
  void ball_arrives_at(int x, int y, int xVel, int yVel) {
    ball().SetPos(x - xVel, y - yVel);
    ball().SetVel(float(xVel), float(yVel));
  }

  std::unique_ptr<CGame> game;
};

int white() { return makecol(255, 255, 255); }

}  // namespace

TEST(NumToStr, WritesPlainDecimalText) {
  const struct {
    int n;
    const char* text;
  } cases[] = {{0, "0"}, {120, "120"}, {-5, "-5"}, {1000000, "1000000"}};
  for (const auto& c : cases) EXPECT_EQ(NumToStr(c.n), c.text) << c.n;
}

TEST(CBall, MoveAddsTheVelocityAndTruncatesTowardZero) {
  CBall b(10, 10, 1, -1);
  b.Move();
  EXPECT_EQ(b.GetX(), 11);
  EXPECT_EQ(b.GetY(), 9);
  b.SetPos(0, 0);
  b.SetVel(-0.5f, 1.75f);
  b.Move();  // -0.5 -> 0, 1.75 -> 1
  EXPECT_EQ(b.GetX(), 0);
  EXPECT_EQ(b.GetY(), 1);
}

// The whole game with no key held, frame by frame. ESC goes down only once a
// single life is left, so that the losing frame ends without waiting.
TEST_F(GameTest, LeftToItselfTheBallFollowsItsKnownPathAndTheGameIsLostWithAScoreOf1) {
  struct Event {
    int frame;
    std::string what;
    int x, y;
  };
  std::vector<Event> bounces, contacts;
  int frame = 0;
  while (game->GetLives() > 0 && frame < 10000) {
    if (game->GetLives() == 1) key[KEY_ESC] = 1;
    float xv = ball().GetXVel(), yv = ball().GetYVel();
    int score = game->GetScore(), lives = game->GetLives();
    game->Update();
    frame++;
    if (game->GetScore() != score) contacts.push_back({frame, "paddle", ball().GetX(), ball().GetY()});
    if (game->GetLives() != lives) bounces.push_back({frame, "bottom", ball().GetX(), ball().GetY()});
    else if (yv < 0 && ball().GetYVel() > 0) bounces.push_back({frame, "top", ball().GetX(), ball().GetY()});
    if (xv > 0 && ball().GetXVel() < 0) bounces.push_back({frame, "right", ball().GetX(), ball().GetY()});
    if (xv < 0 && ball().GetXVel() > 0) bounces.push_back({frame, "left", ball().GetX(), ball().GetY()});
    ASSERT_EQ(paddle().GetX(), 320);
  }
  ASSERT_GE(bounces.size(), 3u);
  const Event expected[] = {{241, "top", 561, 0}, {313, "right", 632, 72}, {714, "bottom", 231, 472}};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(bounces[i].frame, expected[i].frame) << expected[i].what;
    EXPECT_EQ(bounces[i].what, expected[i].what) << "event " << i;
    EXPECT_EQ(bounces[i].x, expected[i].x) << expected[i].what;
    EXPECT_EQ(bounces[i].y, expected[i].y) << expected[i].what;
  }
  ASSERT_EQ(contacts.size(), 1u);
  EXPECT_EQ(contacts[0].x, 383);
  EXPECT_EQ(contacts[0].y, 462);
  EXPECT_EQ(game->GetLives(), 0);
  EXPECT_EQ(game->GetScore(), 1);
  EXPECT_EQ(ball().GetX(), 53);
  EXPECT_EQ(ball().GetY(), 472);
  EXPECT_EQ(bounces.back().what, "bottom");
  EXPECT_TRUE(game->CanExit());
}

TEST_F(GameTest, ABallComingDownOntoThePaddleTurnsWhenItsTopReaches462AndThenLeavesContact) {
  paddle().SetPos(260);
  ball_arrives_at(300, 460, 1, 1);
  game->Update();
  EXPECT_EQ(game->GetScore(), 0);
  game->Update();  // y 461: bottom at 469, above the paddle's top
  EXPECT_EQ(game->GetScore(), 0);
  EXPECT_EQ(ball().GetYVel(), 1.0f);
  game->Update();  // y 462
  EXPECT_EQ(ball().GetY(), 462);
  EXPECT_EQ(ball().GetYVel(), -1.0f);
  EXPECT_EQ(ball().GetXVel(), 1.0f);
  EXPECT_EQ(game->GetScore(), 1);
  game->Update();
  EXPECT_EQ(ball().GetY(), 461);
  EXPECT_EQ(game->GetScore(), 1);
  EXPECT_EQ(game->GetLives(), 3);
}

// Inside the contact band the test flips the ball every frame: it hovers
// between two rows, drifting sideways, and scores each frame of overlap.
TEST_F(GameTest, ABallInsideTheContactBandHoversAndScoresEveryFrameOfOverlap) {
  const struct {
    int y, yVel;
  } cases[] = {{462, 1}, {466, 1}, {471, 1}, {463, -1}, {468, -1}, {472, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE("ball at y " + std::to_string(c.y) + " moving " + (c.yVel > 0 ? "down" : "up"));
    SetUp();
    paddle().SetPos(220);  // overlaps balls at x 213..299
    ball().SetPos(290, c.y);
    ball().SetVel(1, float(c.yVel));
    for (int f = 1; f <= 9; f++) {
      game->Update();
      EXPECT_EQ(ball().GetX(), 290 + f);
      EXPECT_EQ(ball().GetY(), f % 2 ? c.y + c.yVel : c.y) << "frame " << f;
      EXPECT_EQ(game->GetScore(), f) << "frame " << f;
    }
    game->Update();  // x 300: past the paddle's right end
    EXPECT_EQ(game->GetScore(), 9);
    EXPECT_EQ(game->GetLives(), 3);
  }
}

// At y 472 moving down with the paddle under it, the bottom edge turns the
// ball up and takes a life, then the paddle turns it down again and scores.
// ESC is down in the third frame: the screen is cleared, "You Lose" is not
// drawn, and the game ends.
TEST_F(GameTest, ABallAt472OverThePaddleLosesALifeEveryFrameAndESCInTheLastEndsAtOnce) {
  paddle().SetPos(260);
  ball().SetPos(300, 472);
  ball().SetVel(1, 1);
  for (int f = 1; f <= 3; f++) {
    if (f == 3) key[KEY_ESC] = 1;
    game->Update();
    EXPECT_EQ(ball().GetY(), 472) << "frame " << f;
    EXPECT_EQ(ball().GetYVel(), 1.0f) << "frame " << f;
    EXPECT_EQ(game->GetLives(), 3 - f) << "frame " << f;
    EXPECT_EQ(game->GetScore(), f) << "frame " << f;
    EXPECT_EQ(game->CanExit(), f == 3) << "frame " << f;
  }
  BITMAP* black = create_bitmap(640, 480);
  clear(black);
  EXPECT_EQ(headless::differing_pixels(screen, black), 0);
  destroy_bitmap(black);
}

TEST_F(GameTest, ThePaddleMovesThreePerFrameAndIsClampedToTheWindow) {
  const struct {
    const char* keys;
    bool right, left;
    std::vector<std::pair<int, int>> after;  // (frame, paddle x)
  } cases[] = {
      {"RIGHT", true, false, {{1, 323}, {79, 557}, {80, 560}, {81, 560}, {100, 560}}},
      {"LEFT", false, true, {{1, 317}, {106, 2}, {107, 0}, {120, 0}}},
      {"both", true, true, {{1, 320}, {50, 320}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUp();
    key[KEY_RIGHT] = c.right;
    key[KEY_LEFT] = c.left;
    int frame = 0;
    for (const auto& [when, x] : c.after) {
      while (frame < when) {
        game->Update();
        frame++;
      }
      EXPECT_EQ(paddle().GetX(), x) << "after frame " << when;
    }
  }
}

// With the paddle against an edge and its key held, the contact test sees it
// 3 pixels past the edge, where the key put it, though it is drawn clamped.
TEST_F(GameTest, AtTheEdgesTheContactTestSeesThePaddleBeforeItsClamp) {
  const struct {
    int paddle_x;
    bool right;
    int ball_x;
    bool scores;
  } cases[] = {
      {0, false, 76, true},    {0, false, 77, false},   {0, false, 78, false},
      {0, false, 79, false},   {560, true, 552, false}, {560, true, 553, false},
      {560, true, 554, false}, {560, true, 555, false}, {560, true, 556, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("paddle at " + std::to_string(c.paddle_x) + ", ball at x " + std::to_string(c.ball_x));
    SetUp();
    paddle().SetPos(c.paddle_x);
    key[c.right ? KEY_RIGHT : KEY_LEFT] = 1;
    ball_arrives_at(c.ball_x, 465, 1, 1);
    game->Update();
    EXPECT_EQ(game->GetScore(), c.scores ? 1 : 0);
    EXPECT_EQ(ball().GetYVel(), c.scores ? -1.0f : 1.0f);
    EXPECT_EQ(paddle().GetX(), c.paddle_x);
  }
}

TEST_F(GameTest, EscEndsTheGameAfterTheFrameIsShown) {
  key[KEY_ESC] = 1;
  game->Update();
  EXPECT_TRUE(game->CanExit());
  EXPECT_EQ(game->GetLives(), 3);
  EXPECT_EQ(headless::pixel(screen, 5 + 1, 5 + 1), (headless::Rgb{255, 255, 255}))
      << "the score's 'S' should be on the screen";
}

// The frame as it reaches the screen: the ball first moved to (321, 239), the
// paddle, the score and the lives, on black, whatever the screen held before;
// the off-screen bitmap is left black for the next frame.
TEST_F(GameTest, AFrameShowsTheBallThePaddleTheScoreAndTheLivesOnBlack) {
  clear_to_color(screen, makecol(0, 255, 0));
  game->Update();
  BITMAP* expected = create_bitmap(640, 480);
  clear(expected);
  textout_ex(expected, font, "O", 321, 239, makecol(255, 0, 0), -1);
  textout_ex(expected, font, "----------", 320, 470, makecol(0, 0, 255), -1);
  textout_ex(expected, font, "Score: 0", 5, 5, white(), -1);
  textout_ex(expected, font, "Lives: 3", 5, 20, white(), -1);
  EXPECT_EQ(headless::differing_pixels(screen, expected), 0);
  BITMAP* black = create_bitmap(640, 480);
  clear(black);
  EXPECT_EQ(headless::differing_pixels(game->GetBuffer(), black), 0);
  destroy_bitmap(black);
  destroy_bitmap(expected);
}

// Where texts overlap, the later one covers the earlier: the paddle covers the
// ball, and the lives text covers the ball.
TEST_F(GameTest, LaterTextsAreDrawnOverTheBallWhereTheyOverlap) {
  const struct {
    const char* where;
    int x, y, yVel;
    const char* score;
  } cases[] = {
      {"under the lives text", 10, 20, -1, "Score: 0"},
      {"on the paddle", 330, 467, -1, "Score: 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    SetUp();
    ball_arrives_at(c.x, c.y, 1, c.yVel);
    game->Update();
    ASSERT_EQ(ball().GetX(), c.x);
    ASSERT_EQ(ball().GetY(), c.y);
    BITMAP* expected = create_bitmap(640, 480);
    clear(expected);
    textout_ex(expected, font, "O", c.x, c.y, makecol(255, 0, 0), -1);
    textout_ex(expected, font, "----------", 320, 470, makecol(0, 0, 255), -1);
    textout_ex(expected, font, c.score, 5, 5, white(), -1);
    textout_ex(expected, font, "Lives: 3", 5, 20, white(), -1);
    EXPECT_EQ(headless::differing_pixels(screen, expected), 0);
    destroy_bitmap(expected);
  }
}

// Lose clears the screen and keeps drawing "You Lose" until ESC goes down;
// here ESC is pressed from another thread, as Allegro's keyboard handler does.
TEST_F(GameTest, TheLosingScreenShowsOnlyYouLoseUntilEsc) {
  paddle().SetPos(260);
  ball().SetPos(300, 472);
  ball().SetVel(1, 1);
  game->Update();
  game->Update();
  ASSERT_EQ(game->GetLives(), 1);
  std::atomic<bool> returned{false}, returned_before_esc{false};
  std::thread esc([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    returned_before_esc = returned.load();
    key[KEY_ESC] = 1;
  });
  game->Update();  // takes the last life
  returned = true;
  esc.join();
  EXPECT_FALSE(returned_before_esc) << "the losing screen did not wait for ESC";
  EXPECT_EQ(game->GetLives(), 0);
  EXPECT_TRUE(game->CanExit());
  BITMAP* expected = create_bitmap(640, 480);
  clear(expected);
  textout_ex(expected, font, "You Lose", 288, 240, white(), -1);
  EXPECT_EQ(headless::differing_pixels(screen, expected), 0);
  destroy_bitmap(expected);
}
