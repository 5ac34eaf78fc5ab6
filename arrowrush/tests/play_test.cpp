/*
 * Plays the race through pass(), batch() and logic() with scripted keys and a tick counter set by
 * hand, so the number of ticks run is exact. set_row() replaces the random row to make the right
 * answers known; it leaves where and timeLeft alone, so a test that needs other values sets them
 * or calls newLevel() first. Queued keys are taken one per tick, and a level ends only when the
 * sixth arrow has been answered and has faded.
 */
#include "fixture.h"

namespace {

// Runs passes with one pending tick each, as the timer gives them on a fast
// machine, until play ends or `level` passes `stop_at`. Returns the ticks run.
int play_one_tick_a_pass(int& level, int stop_at) {
  int n = 0;
  for (;;) {
    ticks = 1;
    // The ending pass leaves its tick pending and is not counted.
    if (!pass(level)) return n;
    n++;
    if (level > stop_at) return n;
  }
}

}  // namespace

TEST_F(RaceTest, CorrectKeysAnswerTheArrowsInOrderOnePerTick) {
  set_row({0, 1, 2, 3, 4, 0});
  fake_keys::type({KEY_UP, KEY_RIGHT, KEY_DOWN});
  int level = 1;
  ticks = 1;
  batch(level);
  EXPECT_EQ(where, 1);
  EXPECT_TRUE(a[0].exploding);
  EXPECT_FALSE(a[1].exploding);
  EXPECT_EQ(fake_keys::waiting.size(), 2u) << "one key a tick";

  ticks = 5;
  batch(level);
  EXPECT_EQ(where, 3) << "the rest are taken in the order typed";
  EXPECT_TRUE(a[1].exploding && a[2].exploding);
  EXPECT_FALSE(a[3].exploding);
  EXPECT_EQ(ticks, 0);
  EXPECT_NEAR(timeLeft, 30.0 - 6 * 0.01, 1e-9);
  // The first answered arrow faded for the five ticks after its own.
  EXPECT_NEAR(a[0].alpha, 1.0 - 5 * 0.02, 1e-9);
  EXPECT_NEAR(a[0].chars[0].y, 220 - (1 + 0.99 + 0.9801 + 0.970299 + 0.96059601), 1e-9);
}

TEST_F(RaceTest, TwoArrowsOfOneTypeNeedTwoPresses) {
  set_row({2, 2, 0, 0, 0, 0});
  fake_keys::type({KEY_DOWN});
  int level = 1;
  // Two of these ticks run without a key, so one press answers one arrow and does not carry over
  // to its twin.
  ticks = 3;
  batch(level);
  EXPECT_EQ(where, 1);
  EXPECT_FALSE(a[1].exploding);
  fake_keys::type({KEY_DOWN});
  ticks = 1;
  batch(level);
  EXPECT_EQ(where, 2);
}

TEST_F(RaceTest, AnyOtherKeyEndsPlayAndTheLastFrameShowsMinusPointZeroOne) {
  // The next arrow is up; ESC counts here as it does when a tick takes it
  // from the buffer before the pass sees it held.
  const int wrong[] = {KEY_A, KEY_ENTER, KEY_DOWN, KEY_SPACE, KEY_ESC};
  for (int s : wrong) {
    // The round before left the clock below zero, so the time has to be set again, and only then
    // the row, which newLevel() fills at random.
    newLevel(1);
    set_row({0, 1, 2, 3, 4, 0});
    fake_keys::type({s});
    int level = 1;
    ticks = 1;
    ASSERT_TRUE(pass(level));
    EXPECT_NEAR(timeLeft, -0.01, 1e-12) << "scancode " << s;
    EXPECT_EQ(where, 0);
    EXPECT_FALSE(a[0].exploding);
    ticks = 1;
    EXPECT_FALSE(pass(level)) << "scancode " << s;
    EXPECT_EQ(ticks, 1) << "the ending pass works off no ticks";
  }
}

TEST_F(RaceTest, TheBatchAfterAWrongKeyStillRunsAndTakesKeys) {
  set_row({0, 1, 2, 3, 4, 0});
  fake_keys::type({KEY_LEFT, KEY_UP});
  int level = 1;
  // batch() does not look at the clock, so the second tick runs after the wrong key: the clock
  // goes to 0, -0.01, then -0.02.
  ticks = 2;
  ASSERT_TRUE(pass(level));
  EXPECT_EQ(where, 1) << "the second tick still matched its key";
  EXPECT_NEAR(timeLeft, -0.02, 1e-12);
  EXPECT_FALSE(pass(level));
}

TEST_F(RaceTest, ALevelEndingInsideABatchStartsTheNextWithFreshTimeAndPlayGoesOn) {
  srand(7);
  set_row({0, 1, 2, 3, 4, 4});
  fake_keys::type({KEY_UP, KEY_RIGHT, KEY_DOWN, KEY_LEFT, KEY_SPACE, KEY_SPACE});
  timeLeft = 0.3;  // runs out on tick 30, long before the row is done
  int level = 1;
  // Keys go in on ticks 1 to 6 and the last arrow needs fifty more to fade, so the level ends on
  // tick 56 and the other four take 0.04 off the new 5 seconds.
  ticks = 60;
  ASSERT_TRUE(pass(level));
  EXPECT_EQ(level, 2);
  EXPECT_EQ(where, 0);
  EXPECT_NEAR(timeLeft, 5.0 - 4 * 0.01, 1e-9) << "level 2 began on tick 56 of 60";
  ticks = 0;
  EXPECT_TRUE(pass(level));
}

TEST_F(RaceTest, TheFastestLevelTakes56Ticks) {
  set_row({0, 1, 2, 3, 4, 0});
  fake_keys::type({KEY_UP, KEY_RIGHT, KEY_DOWN, KEY_LEFT, KEY_SPACE, KEY_UP});
  int level = 1;
  for (int n = 1; n <= 55; n++) {
    logic(level);
    ASSERT_EQ(level, 1) << "tick " << n;
  }
  EXPECT_GT(a[5].alpha, 0.0);
  logic(level);
  EXPECT_EQ(level, 2);
}

TEST_F(RaceTest, KeysWhileTheLastArrowFadesAreDropped) {
  set_row({0, 0, 0, 0, 0, 0});
  fake_keys::type({KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_A, KEY_UP});
  int level = 1;
  // Ticks 7 and 8 take the two extra keys while where is 6; matched against an arrow, KEY_A would
  // have ended play.
  ticks = 8;
  ASSERT_TRUE(pass(level));
  EXPECT_EQ(where, 6);
  EXPECT_TRUE(fake_keys::waiting.empty()) << "both extra keys were taken";
  EXPECT_NEAR(timeLeft, 30.0 - 0.08, 1e-9) << "neither counted as wrong";
  EXPECT_TRUE(pass(level));
}

TEST_F(RaceTest, Level20CanBeFinishedWithSixInstantKeysButLevel21CannotAtOneTickAPass) {
  int level = 20;
  newLevel(level);
  set_row({4, 3, 2, 1, 0, 4});
  fake_keys::type({KEY_SPACE, KEY_LEFT, KEY_DOWN, KEY_RIGHT, KEY_UP, KEY_SPACE});
  EXPECT_EQ(play_one_tick_a_pass(level, 20), 56);
  EXPECT_EQ(level, 21);

  set_row({4, 3, 2, 1, 0, 4});
  fake_keys::type({KEY_SPACE, KEY_LEFT, KEY_DOWN, KEY_RIGHT, KEY_UP, KEY_SPACE});
  // Level 21 has about 0.546 seconds: tick 55 takes the clock below zero one tick before the last
  // arrow is gone, and the next pass refuses to run. A single batch of 56 ticks would not stop
  // there.
  EXPECT_EQ(play_one_tick_a_pass(level, 21), 55);
  EXPECT_EQ(level, 21);
  EXPECT_EQ(where, 6);
  EXPECT_LE(timeLeft, 0.0);
}

TEST_F(RaceTest, RunningOutOfTimeEndsPlayOnThePassAfter) {
  int level = 10;
  newLevel(level);  // 1.9685 seconds
  // 1.968 / 0.01 lies between 196 and 197, so tick 197 is the first to leave nothing on the clock.
  EXPECT_EQ(play_one_tick_a_pass(level, 10), 197);
  EXPECT_LE(timeLeft, 0.0);
  EXPECT_GT(timeLeft, -0.01);
}

TEST_F(RaceTest, EscHeldEndsPlayBeforeAnyPendingTick) {
  int level = 4;
  newLevel(level);
  key[KEY_ESC] = 1;
  ticks = 3;
  EXPECT_FALSE(pass(level));
  EXPECT_EQ(ticks, 3);
  EXPECT_NEAR(timeLeft, 5.0 * 0.89 * 0.89, 1e-12);
  key[KEY_ESC] = 0;
}

TEST_F(RaceTest, GameOverShowsTheLevelDropsWaitingKeysAndWaitsForTwoPresses) {
  // The blue must vanish: game_over() clears the screen itself instead of going through buf.
  clear_to_color(screen, rgb(0, 0, 255));
  fake_keys::type({KEY_ESC, KEY_UP, KEY_A});
  game_over(7);
  EXPECT_TRUE(fake_keys::waiting.empty());
  expected_waits = 2;  // two presses after the drain, none of the typed ones

  textout_centre_ex(reference, font, "*** GAME OVER ***", 320, 240, rgb(255, 64, 64), -1);
  textout_centre_ex(reference, font, "Level achieved: 7", 320, 250, rgb(255, 128, 64), -1);
  textout_centre_ex(reference, font, "Press a key two times to quit.", 320, 260, rgb(255, 128, 64), -1);
  EXPECT_EQ(headless::differing_pixels(screen, reference), 0);
}
