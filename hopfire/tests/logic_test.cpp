/*
 * Checks the movement, firing, spawning and collision rules by running logic() frame by frame and
 * comparing positions, velocities and list sizes with values worked out by hand. frame() also
 * raises loop_num, which decides when shots and enemies may appear, so many tests start it at 1 to
 * keep a new enemy out of the way. reset_game() separates cases within a test but leaves the keys
 * as they are, so a case that needs a key up must release it.
 */
#include <algorithm>
#include <vector>

#include "fixture.h"

namespace {

// At 458 the player counts as on the ground, so its fall speed is set to 0 in each frame and it
// stays put.
const character standing{320, 458, 0, 0};

}  // namespace

TEST(Hit, IsStrictOnBothAxesAndIgnoresVelocities) {
  // dx and dy are the offset of a from b; 29 is inside a range of 30 and 30 itself is outside.
  struct Case {
    int dx, dy, range;
    bool expected;
  } cases[] = {
      {29, 29, 30, true},   {-29, -29, 30, true}, {30, 0, 30, false}, {-30, 0, 30, false},
      {0, 30, 30, false},   {0, -30, 30, false},  {29, 30, 30, false}, {9, 9, 10, true},
      {-9, 9, 10, true},    {10, 0, 10, false},   {0, -10, 10, false}, {0, 0, 10, true},
  };
  for (const Case& c : cases) {
    character b{200, 300, 5, -7};
    character a{200 + c.dx, 300 + c.dy, -40, 99};
    EXPECT_EQ(hit(a, b, c.range), c.expected) << "offset (" << c.dx << ", " << c.dy << ") range " << c.range;
  }
}

TEST_F(GameTest, FirstFrameAddsTheFirstEnemyAtY10AndTheNextComesAt25) {
  // Draws the two columns in advance with the formula spawn_enemy() uses; srand(1) then replays
  // the same sequence for the game.
  int first_x = rand() % 576 + 32;
  int second_x = rand() % 576 + 32;
  srand(1);
  frame();
  ASSERT_EQ(enemy.size(), 1u);
  EXPECT_EQ(enemy[0].x, first_x);
  EXPECT_EQ(enemy[0].y, 10);
  EXPECT_EQ(enemy[0].x_vel, 0);
  // The enemy is added before move_enemies() runs, so it has already made a move of 0 and gained
  // its first 1 of fall speed.
  EXPECT_EQ(enemy[0].y_vel, 1) << "walked in the frame it appeared";
  while (loop_num < 25) frame();
  EXPECT_EQ(enemy.size(), 1u);
  frame();
  ASSERT_EQ(enemy.size(), 2u);
  EXPECT_EQ(enemy[1].x, second_x);
}

TEST_F(GameTest, SpawnStopsAt20EnemiesAndResumesAtTheNextMultipleOf25) {
  enemy.assign(20, character{300, 100, 0, -1});  // hanging in the air, far from the player
  // Frame 0 is a spawn frame, but the full list makes it pass without a drop. The place freed
  // afterwards stays empty until frame 25, as a missed drop is not made up.
  frame();
  EXPECT_EQ(enemy.size(), 20u);
  enemy.pop_back();
  while (loop_num < 25) frame();
  EXPECT_EQ(enemy.size(), 19u);
  frame();
  EXPECT_EQ(enemy.size(), 20u);
  EXPECT_EQ(enemy.back().y, 10);
}

TEST_F(GameTest, PlayerFallsFromTheTopCentreAndLandsOn458InFrame33) {
  for (int n = 1; n <= 35; n++) {
    frame();
    // Speed grows by 1 before each move, so frame n adds n: 210 after 20 frames. From there the
    // cap adds 20 a frame, giving 450 in frame 32, and the 470 of frame 33 is clamped to 458.
    int expected = n <= 20 ? n * (n + 1) / 2 : n <= 32 ? 210 + 20 * (n - 20) : 458;
    ASSERT_EQ(player.y, expected) << "frame " << n;
    ASSERT_EQ(player.x, 320);
  }
  // The landing frame still ends with a speed of 20; it is cleared at the start of the next one,
  // which is why the loop runs past frame 33.
  EXPECT_EQ(player.y_vel, 0);
}

TEST_F(GameTest, GroundJumpLasts31FramesUpTo338AndUpHeldJumpsAgainAfterLanding) {
  player = standing;
  key[KEY_UP] = 1;
  std::vector<int> ys;
  for (int n = 0; n < 32; n++) {
    frame();
    ys.push_back(player.y);
  }
  // The jump moves by -15, -14 and so on up to 15. The first 15 moves add up to -120, which gives
  // 338, the sixteenth is 0, and all 31 cancel out to land on 458.
  EXPECT_EQ(ys[0], 443);
  EXPECT_EQ(ys[14], 338);
  EXPECT_EQ(ys[15], 338);
  EXPECT_EQ(ys[16], 339);
  for (int n = 0; n < 30; n++) EXPECT_LT(ys[n], 458) << "in the air in frame " << n + 1;
  EXPECT_EQ(ys[30], 458) << "lands exactly on the ground in frame 31";
  EXPECT_EQ(ys[31], 443) << "the next jump starts in the frame after the landing";
}

TEST_F(GameTest, UpInMidAirJumpsOnlyAtTheWallsWhereHoldingItClimbs120Every15Frames) {
  struct Case {
    int x;
    bool wall;
  } cases[] = {{0, true}, {630, true}, {1, false}, {629, false}, {320, false}};
  for (const Case& c : cases) {
    reset_game();
    player = {c.x, 300, 0, 0};
    key[KEY_UP] = 1;
    std::vector<int> ys;
    for (int n = 0; n < 45; n++) {
      frame();
      ys.push_back(player.y);
    }
    if (c.wall) {
      // At a wall UP works again as soon as the speed is back to 0. That is 15 frames after the
      // last kick, so each round climbs the full 120 and never starts to fall.
      EXPECT_EQ(ys[0], 285) << "x " << c.x;
      EXPECT_EQ(ys[14], 180) << "x " << c.x;
      EXPECT_EQ(ys[29], 60) << "x " << c.x;
      EXPECT_EQ(ys[44], -60) << "x " << c.x << ": rises past the top of the window";
    } else {
      EXPECT_EQ(ys[0], 301) << "x " << c.x;
      for (int n = 0; n < 10; n++) EXPECT_GT(ys[n + 1], ys[n]) << "x " << c.x << ": falls on in frame " << n + 2;
    }
  }
}

TEST_F(GameTest, RunningIs11AFrameWithinZeroTo630AndBothKeysRunRight) {
  struct Case {
    bool left, right;
    int from, to;
  } cases[] = {
      {true, false, 320, 309}, {false, true, 320, 331}, {true, true, 320, 331},
      {false, false, 320, 320}, {true, false, 5, 0},     {false, true, 625, 630},
  };
  for (const Case& c : cases) {
    reset_game();
    player = {c.from, 458, 0, 0};
    // With both keys down the right one wins because it is tested last. Near the walls the step is
    // cut short: 5 - 11 becomes 0 and 625 + 11 becomes 630.
    key[KEY_LEFT] = c.left;
    key[KEY_RIGHT] = c.right;
    frame();
    EXPECT_EQ(player.x, c.to) << "left " << c.left << " right " << c.right << " from " << c.from;
  }
}

TEST_F(GameTest, HoldingSpaceFiresOnlyInFramesWhoseCountIsAMultipleOf7) {
  player = standing;
  key[KEY_SPACE] = 1;
  std::vector<int> fired;
  while (loop_num < 30) {
    int now = loop_num;
    frame();
    for (const character& s : star)
      if (s.y_vel == -5) fired.push_back(now);  // made its first move this frame
  }
  EXPECT_EQ(fired, (std::vector<int>{0, 7, 14, 21, 28}));

  // A press held from frame 1 to frame 6 fires nothing.
  reset_game();
  player = standing;
  loop_num = 1;
  key[KEY_SPACE] = 1;
  while (loop_num < 7) frame();
  // Released just before frame 7, the next one that may fire: the key is read only at that moment,
  // and an earlier press is not remembered.
  key[KEY_SPACE] = 0;
  frame();
  EXPECT_TRUE(star.empty());
}

TEST_F(GameTest, ShotFromAStandingPlayerGoesStraightUpAndIsGoneInItsFourteenthMove) {
  player = standing;
  loop_num = 7;  // fires, and spawns nothing for a while
  key[KEY_SPACE] = 1;
  frame();
  key[KEY_SPACE] = 0;
  std::vector<int> ys;
  // The size limit ends the loop should the shot never leave.
  while (!star.empty() && ys.size() < 20) {
    EXPECT_EQ(star[0].x, 320);
    ys.push_back(star[0].y);
    frame();
  }
  // The moves run from -6 to 6 and bring the shot back to 458, which is not yet below the ground;
  // the next move of 7 takes it to 465 and removes it.
  EXPECT_EQ(ys, (std::vector<int>{452, 447, 443, 440, 438, 437, 437, 438, 440, 443, 447, 452, 458}));
}

TEST_F(GameTest, ShotsLeaveThroughTheSidesOnlyPastZeroAnd640) {
  struct Case {
    int from;
    bool right;
    bool stays;
    int shot_x;
  } cases[] = {
      {21, false, false, 0}, {22, false, true, 0}, {619, true, false, 0}, {618, true, true, 640},
  };
  for (const Case& c : cases) {
    reset_game();
    player = {c.from, 458, 0, 0};
    key[KEY_LEFT] = !c.right;
    key[KEY_RIGHT] = c.right;
    key[KEY_SPACE] = 1;
    frame();
    // A shot starts from the player's x before this frame's run and moves at twice the running
    // speed, 22. So 22 ends on 0 and 618 on 640, both still inside, while 21 and 619 end one pixel
    // outside.
    ASSERT_EQ(star.size(), c.stays ? 1u : 0u) << "fired from x " << c.from;
    if (c.stays) {
      EXPECT_EQ(star[0].x, c.shot_x);
      EXPECT_EQ(star[0].x_vel, c.right ? 22 : -22);
    }
  }
}

TEST_F(GameTest, ARemovedShotDoesNotStopTheShotsBehindItFromMoving) {
  loop_num = 1;
  // The second and third shots both leave in this frame. Removing one slides the next into its
  // index, so the loop must not step on after an erase, or the third would miss its move.
  star = {{100, 100, 0, 0}, {630, 100, 20, 0}, {200, 458, 0, 1}, {300, 100, 3, -2}};
  frame();
  ASSERT_EQ(star.size(), 2u);
  EXPECT_EQ(star[0].y, 100);
  EXPECT_EQ(star[0].y_vel, 1);
  EXPECT_EQ(star[1].x, 303);
  EXPECT_EQ(star[1].y, 98);
  EXPECT_EQ(star[1].y_vel, -1);
}

TEST_F(GameTest, EnemyFallsFromY10BelowTheGroundTo475ThenStandsOn458) {
  player = standing;
  std::vector<int> ys;
  for (int n = 0; n < 34; n++) {
    frame();
    ys.push_back(enemy[0].y);
  }
  EXPECT_EQ((std::vector<int>(ys.begin(), ys.begin() + 4)), (std::vector<int>{10, 11, 13, 16}));
  EXPECT_EQ(ys[29], 445);
  // Enemies have no fall cap, so the thirty-first move is a full 30, from 445 to 475. The clamp
  // comes before the move and so acts only in the next frame.
  EXPECT_EQ(ys[30], 475) << "drawn below the ground row in its 31st frame";
  EXPECT_EQ(ys[31], 458);
  EXPECT_EQ(ys[33], 458);
}

TEST_F(GameTest, OnTheGroundAnEnemySteersTowardsThePlayerUpTo6AndSwingsBack) {
  loop_num = 1;
  player = standing;
  enemy = {{200, 458, 0, 0}};
  std::vector<int> vels;
  // The enemy passes the player in frame 23, at x 323, and needs 12 more frames to turn from 6 to
  // -6, so 40 frames are enough to see the full swing.
  for (int n = 0; n < 40 && !enemy.empty(); n++) {
    frame();
    vels.push_back(enemy[0].x_vel);
  }
  ASSERT_EQ(vels.size(), 40u);
  EXPECT_EQ((std::vector<int>(vels.begin(), vels.begin() + 8)), (std::vector<int>{1, 2, 3, 4, 5, 6, 6, 6}));
  int lowest = 0;
  for (int v : vels) lowest = std::min(lowest, v);
  EXPECT_EQ(lowest, -6) << "overshoots the player and swings back at full speed";

  // Equal x counts as right of the player; in the air nothing changes.
  reset_game();
  loop_num = 1;
  player = standing;
  enemy = {{320, 458, 0, 0}, {100, 200, 3, 0}};
  frame();
  EXPECT_EQ(enemy[0].x_vel, -1);
  EXPECT_EQ(enemy[0].x, 319);
  EXPECT_EQ(enemy[1].x_vel, 3);
  EXPECT_EQ(enemy[1].x, 103);
}

TEST_F(GameTest, WhileThePlayerIsInTheAirAGroundedEnemyHops171PixelsFor37Frames) {
  loop_num = 1;
  player = {320, 100, 0, 0};
  // The hop test asks for exactly 458 and comes before the clamp, so the enemy at 475 is put on
  // the ground too late to hop in this frame.
  enemy = {{100, 458, 0, 0}, {500, 457, 0, 0}, {560, 475, 0, 0}};
  std::vector<int> ys;
  for (int n = 0; n < 38; n++) {
    frame();
    ys.push_back(enemy[0].y);
    if (n == 0) {
      EXPECT_EQ(enemy[1].y_vel, 1) << "only an enemy at exactly 458 hops";
      EXPECT_EQ(enemy[2].y, 458) << "clamped from below the ground without a hop";
    }
  }
  EXPECT_EQ(ys[0], 440);
  // The hop rises by 18, 17 and so on down to 1, 171 in all, so the top is 458 - 171 = 287.
  EXPECT_EQ(*std::min_element(ys.begin(), ys.end()), 287);
  for (int n = 0; n < 36; n++) EXPECT_LT(ys[n], 458) << "frame " << n + 1;
  EXPECT_EQ(ys[36], 458);
  EXPECT_EQ(ys[37], 458) << "the player has landed: no new hop";
}

TEST_F(GameTest, AShotInRangeDestroysTheEnemyAndOnlyTheFirstSuchShotIsSpent) {
  loop_num = 1;
  player = {300, 200, 0, -1};  // would be touched by the first enemy
  // Shots and enemies with no velocity stay where they are in their move.
  star = {{330, 200, 0, 0}, {271, 229, 0, 0}, {329, 171, 0, 0}, {500, 230, 0, 0}};
  enemy = {{300, 200, 0, 0}, {500, 200, 0, 0}};
  frame();
  // The enemy shares the player's place, but a hit skips the rest of its tests, the touch test
  // among them.
  EXPECT_FALSE(game_over) << "a destroyed enemy touches nobody";
  ASSERT_EQ(enemy.size(), 1u);
  EXPECT_EQ(enemy[0].x, 500);
  EXPECT_EQ(enemy[0].y_vel, 1) << "the enemy behind was walked in the same frame";
  ASSERT_EQ(star.size(), 3u);
  EXPECT_EQ(star[0].x, 330) << "30 px away on x is out of range";
  EXPECT_EQ(star[1].x, 329) << "a second shot in range is not spent";
  EXPECT_EQ(star[2].y, 230) << "30 px away on y is out of range";
}

TEST_F(GameTest, AnEnemyLeavingThroughASideIsRemovedBeforeItsTouchTest) {
  struct Case {
    int x, x_vel;
    bool removed;
  } cases[] = {{2, -3, true}, {3, -3, false}};
  for (const Case& c : cases) {
    reset_game();
    loop_num = 1;
    // The player gains 1 of fall speed before it moves, so a start of -1 holds it at 300 for this
    // frame. An enemy gains it after moving, so its -1 takes it to 299, still within reach.
    player = {0, 300, 0, -1};
    enemy = {{c.x, 300, c.x_vel, -1}};
    frame();
    // From 2 the enemy ends at -1 and is gone before it can touch; from 3 it ends at 0, which is
    // still inside, on the player's column.
    EXPECT_EQ(enemy.empty(), c.removed) << "from x " << c.x;
    EXPECT_EQ(game_over, !c.removed) << "from x " << c.x;
  }
  reset_game();
  loop_num = 1;
  player = {630, 300, 0, -1};
  enemy = {{638, 300, 3, -1}};
  frame();
  EXPECT_TRUE(enemy.empty()) << "past 640 on the right";
}

TEST_F(GameTest, AShotInRangeIsSpentOnAnEnemyEvenAsItLeavesThroughASide) {
  loop_num = 1;
  player = {100, 458, 0, 0};
  star = {{630, 300, 0, 0}};       // moves to (630, 300) before the enemies
  enemy = {{638, 300, 3, -1}};     // moves to 641: past the side, 11 px from the shot
  // The enemy disappears whichever test comes first; only the spent shot tells the order.
  frame();
  EXPECT_TRUE(enemy.empty());
  EXPECT_TRUE(star.empty()) << "the shot test comes before the side test";
}

TEST_F(GameTest, ATouchWithinNinePixelsEndsTheGameAndTheGameGoesOn) {
  loop_num = 1;
  player = standing;
  enemy = {{329, 458, 0, 0}};  // steers to -1 and moves to 328
  frame();
  EXPECT_TRUE(game_over);
  key[KEY_RIGHT] = 1;
  frame();
  EXPECT_EQ(player.x, 331) << "the player still runs after the game is over";
  EXPECT_TRUE(game_over);

  reset_game();
  key[KEY_RIGHT] = 0;
  loop_num = 1;
  player = standing;
  // The touch range of 10 is strict, so a distance of exactly 10 does not count.
  enemy = {{331, 458, 0, 0}};  // moves to 330: 10 px away
  frame();
  EXPECT_FALSE(game_over);
}

TEST_F(GameTest, EscEndsTheGameOnlyAfterTheFrameHasRun) {
  player = standing;
  key[KEY_ESC] = 1;
  key[KEY_LEFT] = 1;
  frame();
  // logic() sets the flag first and then carries on, so the run to 309 and the spawn of frame 0
  // still take place.
  EXPECT_TRUE(end_game);
  EXPECT_EQ(player.x, 309);
  EXPECT_EQ(enemy.size(), 1u);
}

TEST_F(GameTest, EnemiesMeetTheShotsAndThePlayerWhereThisFramesMovesHaveLeftThem) {
  // The shot comes within 30 px of the first enemy only by its own move in this frame.
  loop_num = 1;
  player = {20, 458, 0, 0};
  star = {{335, 200, -10, 0}};
  enemy = {{300, 200, 0, 0}};
  // The shot is 35 px away before its move and 25 after it, so a test against its old place would
  // miss.
  frame();
  EXPECT_TRUE(enemy.empty());
  EXPECT_TRUE(star.empty());

  // The player runs right into reach of the enemy: it steers and touches after that run.
  reset_game();
  loop_num = 1;
  player = {300, 458, 0, 0};
  enemy = {{318, 458, 0, 0}};
  key[KEY_RIGHT] = 1;
  frame();
  EXPECT_EQ(player.x, 311);
  EXPECT_EQ(enemy[0].x_vel, -1);
  // Measured from the player's old place at 300 the enemy would be 17 px away and out of reach.
  EXPECT_TRUE(game_over) << "enemy at 317, player at 311";

  // The player moved left past the enemy: it steers towards the new place.
  reset_game();
  loop_num = 1;
  player = {305, 458, 0, 0};
  enemy = {{300, 458, 0, 0}};
  key[KEY_RIGHT] = 0;
  key[KEY_LEFT] = 1;
  frame();
  // Compared with the old 305 the enemy would have steered right, to 1.
  EXPECT_EQ(enemy[0].x_vel, -1) << "the player is now at 294, left of the enemy";
}
