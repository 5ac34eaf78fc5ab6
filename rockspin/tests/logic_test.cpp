/*
 * Drives the game one step at a time through logic() and checks steering, speed, firing, hits,
 * wrapping and spin by their numbers. A test puts objects in the list, sets the global key array,
 * calls logic() and reads the objects, score and cooldown back. The ship goes in first, and the
 * order of the rest matters, because objects are moved and shots tested in list order. Tests with
 * several cases empty the list for each one, and also reset score or cooldown where an earlier
 * case would leave a value behind.
 */
#include <cmath>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

// Headings in radians, counter-clockwise from the right. They are floats because the tests compare
// a finished turn with them exactly, and a double would not equal the stored float.
const float up = kPi / 2, down = 3 * kPi / 2, left = kPi, right = 0;

// Releases all five game keys before pressing the given ones, so nothing stays down from an
// earlier case. ESC is not touched.
void hold(const std::vector<int>& keys) {
  for (int k : {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_SPACE}) key[k] = 0;
  for (int k : keys) key[k] = 1;
}

}  // namespace

// The limit is tested before the push, so a speed just under 2 can end above it: 2.0 coasts to
// 1.5, then goes to 1.9 and 2.3, and stays there because 2.3 is no longer below 2. From rest the
// steps land on 2.0 and stop. No start below 2 can therefore reach 2.4. The ship already faces up,
// so UP pushes without turning it.
TEST_F(FieldTest, ThrustAddsPointFourOnlyWhileBelowTwoAndNoThrustKeepsThreeQuarters) {
  const struct {
    const char* what;
    float start;
    std::vector<bool> pushed;
    std::vector<float> speeds;
  } cases[] = {
      {"from rest", 0, {1, 1, 1, 1, 1, 1, 1}, {0.4f, 0.8f, 1.2f, 1.6f, 2.0f, 2.0f, 2.0f}},
      {"from 2.0, a coast then thrust", 2.0f, {0, 1, 1, 1}, {1.5f, 1.9f, 2.3f, 2.3f}},
      {"coasting", 2.0f, {0, 0, 0}, {1.5f, 1.125f, 0.84375f}},
  };
  for (const auto& c : cases) {
    objects.clear();
    obj& ship = put_ship(320, 240, up, c.start);
    for (size_t i = 0; i < c.pushed.size(); i++) {
      hold({});
      if (c.pushed[i]) key[KEY_UP] = 1;
      logic();
      EXPECT_FLOAT_EQ(ship.speed, c.speeds[i]) << c.what << ", step " << i + 1;
      EXPECT_LT(ship.speed, 2.4f);
    }
  }
}

TEST_F(FieldTest, NoArrowKeyOrSeveralAtOnceNeitherTurnNorPush) {
  const std::vector<std::vector<int>> combos = {
      {},
      {KEY_UP, KEY_DOWN},
      {KEY_LEFT, KEY_RIGHT},
      {KEY_UP, KEY_RIGHT},
      {KEY_DOWN, KEY_LEFT, KEY_RIGHT},
      {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT},
  };
  for (const auto& keys : combos) {
    objects.clear();
    // Heading 1.0 is none of the four key directions, so a turn towards any of them would show.
    // Without a push, 1.6 decays to 1.6 x 0.75 = 1.2.
    obj& ship = put_ship(320, 240, 1.0f, 1.6f);
    for (int k : {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT}) key[k] = 0;
    for (int k : keys) key[k] = 1;
    logic();
    EXPECT_EQ(ship.heading, 1.0f) << keys.size() << " keys";
    EXPECT_EQ(ship.angle, 1.0f) << keys.size() << " keys";
    EXPECT_FLOAT_EQ(ship.speed, 1.2f) << keys.size() << " keys";
  }
}

// The turn does not take the shorter way: it moves straight from one angle to the other between 0
// and 3 pi / 2, so right to down is 270 degrees although 90 would do. Steps are the angle over 12,
// rounded up: 90 / 12 = 7.5 gives 8, 270 / 12 = 22.5 gives 23, and 180 / 12 gives 15.
TEST_F(FieldTest, TheShipTurnsTwelveDegreesAStepAndStopsAtTheTarget) {
  const struct {
    const char* what;
    float from;
    int key;
    float target;
    int steps;
  } cases[] = {
      {"up to right", up, KEY_RIGHT, right, 8},
      {"right to down, through up and left", right, KEY_DOWN, down, 23},
      {"down to right, back through left and up", down, KEY_RIGHT, right, 23},
      {"right to left", right, KEY_LEFT, left, 15},
      {"already facing the target", left, KEY_LEFT, left, 0},
  };
  for (const auto& c : cases) {
    objects.clear();
    obj& ship = put_ship(320, 240, c.from);
    hold({c.key});
    float before = ship.heading;
    for (int step = 1; step <= c.steps; step++) {
      logic();
      float turned = std::fabs(ship.heading - before);
      if (step < c.steps) {
        EXPECT_NEAR(turned, kPi / 15, 1e-5) << c.what << ", step " << step;
        EXPECT_NE(ship.heading, c.target) << c.what << ", step " << step;
      } else {
        // The last step is cut short where needed, 6 degrees after seven full steps for a quarter
        // turn, and lands exactly on the target. Overshooting would leave the ship swinging around
        // it.
        EXPECT_EQ(ship.heading, c.target) << c.what << " reached on step " << step;
        EXPECT_LE(turned, kPi / 15 + 1e-5);
      }
      EXPECT_EQ(ship.angle, ship.heading) << c.what;
      before = ship.heading;
    }
    logic();
    EXPECT_EQ(ship.heading, c.target) << c.what << ": the turn stops there";
    EXPECT_GT(ship.speed, 0.0f) << c.what << ": the held key pushes all the same";
  }
}

TEST_F(FieldTest, ShipAndShotsMoveAlongTheirHeadingWithYGrowingDownwards) {
  // The references are kept while more objects are added, here and in the tests where logic() adds
  // a shot, so the list must not move its elements when it grows.
  obj& ship = put_ship(320, 240, left, 2.0f);
  obj& shot = put_shot(100, 100, down, 5);
  obj& rock = put_asteroid(400, 300, 1.0f, 1.5f);
  logic();
  EXPECT_FLOAT_EQ(ship.x, 320 - 1.5f);  // 2.0 decays to 1.5 before the move
  EXPECT_NEAR(ship.y, 240, 1e-4);
  EXPECT_NEAR(shot.x, 100, 1e-4);
  EXPECT_FLOAT_EQ(shot.y, 105);
  EXPECT_FLOAT_EQ(rock.x, 400 + 1.5 * std::cos(1.0));
  EXPECT_FLOAT_EQ(rock.y, 300 - 1.5 * std::sin(1.0));
  EXPECT_EQ(rock.speed, 1.5f) << "an asteroid keeps its speed";
  EXPECT_EQ(rock.heading, 1.0f) << "and its heading";
}

// The ship stands still, so a new shot appears at y = 240 - 17 = 223 and does not move in the step
// that fires it. One step later it is at 218, so an exact 223 marks the firing step alone.
TEST_F(FieldTest, SpaceHeldFiresInSteps1And31And61) {
  // No asteroids left: the ship still fires.
  put_ship();
  hold({KEY_SPACE});
  std::vector<int> fired;
  for (int step = 1; step <= 75; step++) {
    logic();
    // A shot fired this step is 17 pixels above the ship's centre.
    for (const obj& o : objects)
      if (o.sprite == bullet && o.y == 223.0f) fired.push_back(step);
  }
  EXPECT_EQ(fired, (std::vector<int>{1, 31, 61}));
  EXPECT_EQ(objects.front().sprite, player) << "the ship stays first";
}

// The firing step sets the cooldown to 30 and each later step takes one off before SPACE is looked
// at. After 10 + 19 steps it is 1 and nothing has fired; the thirtieth brings it to 0 and fires in
// that same step.
TEST_F(FieldTest, SpaceDuringTheCooldownFiresNothingAndDoesNotShortenIt) {
  put_ship();
  hold({KEY_SPACE});
  logic();
  EXPECT_EQ(cooldown, 30);
  hold({});
  for (int i = 0; i < 10; i++) logic();
  EXPECT_EQ(cooldown, 20) << "counted down with SPACE up";
  hold({KEY_SPACE});
  for (int i = 0; i < 19; i++) logic();
  EXPECT_EQ(shots(), 1);
  EXPECT_EQ(cooldown, 1);
  logic();
  EXPECT_EQ(shots(), 2) << "fires when the cooldown comes down to 0";
}

TEST_F(FieldTest, AShotStartsFromTheShipBeforeItsTurnAndMoveAnd17PixelsAhead) {
  const struct {
    float heading, speed;
    std::vector<int> keys;
  } cases[] = {
      {up, 0, {}}, {right, 1.6f, {KEY_UP}}, {left, 2.0f, {KEY_DOWN}}, {1.0f, 1.2f, {}},
  };
  for (const auto& c : cases) {
    objects.clear();
    // The previous case fired and left the cooldown at 30, which would block this shot.
    cooldown = 0;
    obj& ship = put_ship(320, 240, c.heading, c.speed);
    hold(c.keys);
    key[KEY_SPACE] = 1;
    logic();
    ASSERT_EQ(objects.size(), 2u);
    const obj& shot = objects.back();
    EXPECT_EQ(shot.sprite, bullet);
    // Measured from the ship's old place and heading. A shot that had also moved in this step
    // would be 22 pixels ahead, and one fired after the ship's turn would be off by up to 12
    // degrees.
    EXPECT_NEAR(shot.x, 320 + 17 * std::cos(c.heading), 1e-4) << "heading " << c.heading;
    EXPECT_NEAR(shot.y, 240 - 17 * std::sin(c.heading), 1e-4) << "heading " << c.heading;
    EXPECT_EQ(shot.heading, c.heading);
    EXPECT_EQ(shot.angle, c.heading) << "drawn pointing along its flight";
    EXPECT_EQ(shot.speed, 5.0f);
    EXPECT_EQ(shot.spin, 0.0f);
    if (!c.keys.empty()) {
      EXPECT_NE(ship.heading, c.heading) << "the ship turned after firing";
    }
  }
}

// Each shot moves 5 pixels before the test, so 635 ends on 640 and stays, while 635.01 ends beyond
// it and goes. Both borders belong to the field in x and in y.
TEST_F(FieldTest, AShotOnABorderStaysAndOneAHairBeyondIsRemoved) {
  const struct {
    const char* what;
    float x, y, heading;
    bool stays;
  } cases[] = {
      {"right border", 635, 100, right, true},  {"past the right", 635.01f, 100, right, false},
      {"bottom border", 100, 475, down, true},  {"past the bottom", 100, 475.01f, down, false},
      {"left border", 5, 100, left, true},      {"past the left", 4.99f, 100, left, false},
      {"top border", 100, 5, up, true},         {"past the top", 100, 4.99f, up, false},
  };
  for (const auto& c : cases) {
    objects.clear();
    put_ship();
    obj& shot = put_shot(c.x, c.y, c.heading);
    logic();
    EXPECT_EQ(shots(), c.stays ? 1 : 0) << c.what;
    if (c.stays) {
      // Exactly on the edge after its 5-pixel move: a wrap at 640 or 480
      // inclusive would send it to 0.
      EXPECT_NEAR(shot.x, c.x + 5 * std::cos(c.heading), 1e-3) << c.what << ": not moved by the wrap";
      EXPECT_NEAR(shot.y, c.y - 5 * std::sin(c.heading), 1e-3) << c.what << ": not moved by the wrap";
    }
  }
}

// The shot appears at x = 630 + 17 = 647, so the border test must also cover shots added in the
// current step.
TEST_F(FieldTest, AShotFiredOutOfTheWindowIsGoneInTheSameStep) {
  put_ship(630, 240, right);
  hold({KEY_SPACE});
  logic();
  EXPECT_EQ(shots(), 0);
  EXPECT_EQ(cooldown, 30) << "the cooldown stays set";
}

TEST_F(FieldTest, AShotHitsWhatIsWithinASquaredDistanceOf44AndFliesOn) {
  // Offsets that put the squared distance, in single precision, exactly at
  // 44 and at the next float above.
  float dy_at = 2.828427f, dy_above = dy_at;
  // 2.828427 is close to the root of 8, so 36 + 8 gives 44, the largest squared distance that
  // still hits.
  ASSERT_EQ(6.0f * 6.0f + dy_at * dy_at, 44.0f);
  while (6.0f * 6.0f + dy_above * dy_above == 44.0f) dy_above = std::nextafter(dy_above, 3.0f);
  // The last offset whose sum rounds to 44 in single precision, though the
  // exact sum lies above 44: a hit only when worked out in floats.
  float dy_rounded = std::nextafter(dy_above, 0.0f);
  ASSERT_EQ(6.0f * 6.0f + dy_rounded * dy_rounded, 44.0f);
  ASSERT_GT(36.0 + double(dy_rounded) * dy_rounded, 44.0);

  const struct {
    const char* what;
    float ax, ay, aheading, aspeed;  // the asteroid
    float sx, sy;                    // the shot, standing still
    bool hit;
  } cases[] = {
      {"squared distance 44", 0, 0, 0, 0, 6, dy_at, true},
      {"just above 44", 0, 0, 0, 0, 6, dy_above, false},
      {"44 once rounded to a float", 0, 0, 0, 0, 6, dy_rounded, true},
      {"same centre", 200, 200, 0, 0, 200, 200, true},
      {"moved into reach in this step", 100, 108, up, 2, 100, 100, true},
      {"moved out of reach in this step", 100, 106, down, 2, 100, 100, false},
      {"near but across the side edge", 638, 200, 0, 0, 2, 200, false},
  };
  for (const auto& c : cases) {
    objects.clear();
    score = 0;
    put_ship();
    // The asteroid goes in ahead of the shot, so it has already moved when the shot is tested.
    // From 108 it comes up to 106, and 6 x 6 = 36 hits; from 106 it drops to 108, and 8 x 8 = 64
    // misses. Distance is not taken across the edge: 638 and 2 count as 636 apart, not 6.
    put_asteroid(c.ax, c.ay, c.aheading, c.aspeed);
    obj& shot = put_shot(c.sx, c.sy, up, 0);
    logic();
    EXPECT_EQ(objects.size(), c.hit ? 2u : 3u) << c.what;
    EXPECT_EQ(score, c.hit ? 1 : 0) << c.what;
    EXPECT_EQ(objects.back().sprite, bullet) << c.what << ": the shot flies on";
    (void)shot;
  }
}

// After its move the shot is at y = 100, 1.5 from each of the first two asteroids, so the search
// must go on after a hit. The third is 20 away. Three steps later the shot is at 85, where 5 x 5 =
// 25 hits, and the fourth takes it to 80.
TEST_F(FieldTest, OneShotRemovesTwoAsteroidsInOneStepAndGoesOnToAThird) {
  put_ship();
  put_asteroid(100, 100);
  put_asteroid(103, 100);
  put_asteroid(101.5f, 80);
  obj& shot = put_shot(101.5f, 105, up, 5);
  logic();
  EXPECT_EQ(score, 2);
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(std::next(objects.begin())->y, 80.0f) << "the far asteroid is left";
  for (int i = 0; i < 4; i++) logic();
  EXPECT_EQ(score, 3) << "the same shot hits again later";
  EXPECT_EQ(objects.size(), 2u);
  EXPECT_FLOAT_EQ(shot.y, 80) << "and flies on after it";
}

// A shot is a target for other shots and scores like an asteroid. Whichever finds the other first
// removes it, and the removed one must not be tested again, or the score would be 2 and no shot
// would be left.
TEST_F(FieldTest, TwoShotsThatMeetRemoveOneAnotherOnceByWalkOrder) {
  const struct {
    const char* what;
    float first_y, first_speed, second_y;
    float left_y;  // where the shot that is left ends the step
  } cases[] = {
      // The first moves up to 195 and finds the second, not moved yet, at 193.
      {"the earlier shot finds the later", 200, 5, 193, 195},
      // The first stands at 200, the second at 190 is out of its reach until it moves to 195.
      {"the later shot finds the earlier", 200, 0, 190, 195},
  };
  for (const auto& c : cases) {
    objects.clear();
    score = 0;
    put_ship();
    put_shot(200, c.first_y, up, c.first_speed);
    put_shot(200, c.second_y, down, 5);
    logic();
    EXPECT_EQ(score, 1) << c.what;
    ASSERT_EQ(shots(), 1) << c.what;
    EXPECT_FLOAT_EQ(objects.back().y, c.left_y) << c.what;
  }
}

// The squared distance is 9, well within reach, so only the ship's exemption keeps it in the list.
TEST_F(FieldTest, AShotNeverHitsTheShip) {
  obj& ship = put_ship(100, 100);
  put_shot(100, 103, up, 0);
  logic();
  EXPECT_EQ(score, 0);
  EXPECT_EQ(objects.size(), 2u);
  EXPECT_EQ(&objects.front(), &ship);
}

// Speed is 0, so only the wrap can change a position. Exactly 640 or 480 stays, and a place
// several fields away comes back in one step: 1300 - 2 x 640 = 20 and 1000 - 2 x 480 = 40. Ship
// and asteroid share the spot in each case without harm to either.
TEST_F(FieldTest, TheShipAndAsteroidsWrapToTheOppositeSide) {
  const struct {
    float x, y, want_x, want_y;
  } cases[] = {
      {640, 480, 640, 480}, {641.5f, 481.5f, 1.5f, 1.5f}, {-0.5f, -0.5f, 639.5f, 479.5f},
      {0, 0, 0, 0},         {1300, 1000, 20, 40},
  };
  for (const auto& c : cases) {
    objects.clear();
    obj& ship = put_ship(c.x, c.y);
    obj& rock = put_asteroid(c.x, c.y);
    logic();
    EXPECT_FLOAT_EQ(rock.x, c.want_x) << "asteroid from " << c.x;
    EXPECT_FLOAT_EQ(rock.y, c.want_y) << "asteroid from " << c.y;
    EXPECT_FLOAT_EQ(ship.x, c.want_x) << "ship from " << c.x;
    EXPECT_FLOAT_EQ(ship.y, c.want_y) << "ship from " << c.y;
  }
}

TEST_F(FieldTest, AnglesGrowByTheSpinAndStayWithinAFullTurn) {
  put_ship();
  obj& rock = put_asteroid(300, 300, 0, 0, 6.27f, kPi / 120);
  logic();
  EXPECT_NEAR(rock.angle, 6.27 + kPi / 120 - 2 * kPi, 1e-5) << "brought back by 2 pi";
  float before = rock.angle;
  // At pi / 120 a step a full turn takes 240 steps, so the loop passes through zero four times.
  // Growth is compared step by step, which keeps float rounding from adding up over the run.
  for (int i = 0; i < 1000; i++) {
    logic();
    EXPECT_GE(rock.angle, 0.0f);
    EXPECT_LE(rock.angle, float(2 * kPi));
    float grown = rock.angle - before;
    // A negative difference means the angle was brought back in this step, so the full turn is
    // added before comparing.
    if (grown < 0) grown += 2 * kPi;
    EXPECT_NEAR(grown, kPi / 120, 1e-5) << "step " << i;
    before = rock.angle;
  }
}
