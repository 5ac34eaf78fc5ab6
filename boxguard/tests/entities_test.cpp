/*
 * Calls Act and Render on single heroes, enemies, power-ups and boxes, without the tick loop, and
 * checks the effect on the entities, their lists and del_num. Random outcomes are predicted by
 * drawing numbers from a seed, seeding again with the same value and then running the code, so the
 * number and order of rand calls are under test too. Drawing is checked by building the expected
 * picture in a reference bitmap and counting the pixels that differ. Where a test calls reset_game
 * between table rows, pointers from the row before are dead.
 */
#include <cstdlib>
#include <vector>

#include "fixture.h"

namespace {

// The next n numbers of rand after srand(seed), without disturbing a later srand.
std::vector<int> rand_after(unsigned seed, int n) {
  // Leaves rand n numbers past the seed, so a caller must seed again before running the code whose
  // draws it wants to predict.
  srand(seed);
  std::vector<int> r;
  for (int i = 0; i < n; i++) r.push_back(rand());
  return r;
}

}  // namespace

TEST_F(GameTest, ConstructorsPlaceXThenYFromRandAndJoinTheBackOfTheirLists) {
  // Four objects draw two numbers each, which makes eight; the ninth shows that nothing drew more
  // or fewer.
  std::vector<int> r = rand_after(77, 9);
  srand(77);
  Hero* h = new Hero;
  myHero = h;
  Enemy* e1 = new Enemy;
  Enemy* e2 = new Enemy;
  PowerUp* p = new PowerUp;
  EXPECT_EQ(h->GetX(), r[0] % 640);
  EXPECT_EQ(h->GetY(), r[1] % 480);
  EXPECT_EQ(TestAccess::invulnerable(h), 180);
  EXPECT_EQ(e1->GetX(), r[2] % 640);
  EXPECT_EQ(e1->GetY(), r[3] % 480);
  EXPECT_EQ(e2->GetX(), r[4] % 640);
  EXPECT_EQ(e2->GetY(), r[5] % 480);
  EXPECT_EQ(p->GetX(), r[6] % 640);
  EXPECT_EQ(p->GetY(), r[7] % 480);
  EXPECT_EQ(rand(), r[8]) << "each placement draws exactly two numbers";
  EXPECT_EQ(enemies, (std::list<Enemy*>{e1, e2}));
  EXPECT_EQ(powerups, (std::list<PowerUp*>{p}));
  EXPECT_EQ(del_num, 3) << "only a box spends a delete";
}

// One offset and its expected result, shared by the enemy and the power-up tests because Hero::Act
// uses the same window for both.
struct WindowCase {
  int dx, dy;  // object's offset from the hero's x and y
  bool inside;
};

// The bounds are exclusive: 15 to each side, 8 above and 13 below let in offsets of -14 to 14 in x
// and -7 to 12 in y. The corner cases (15, 12) and (14, 13) each miss on one axis only, so both
// axes have to be tested.
const WindowCase window_cases[] = {
    {0, 0, true},     {14, 0, true},   {-14, 0, true},  {15, 0, false},  {-15, 0, false},
    {0, -7, true},    {0, -8, false},  {0, 12, true},   {0, 13, false},  {14, 12, true},
    {-14, -7, true},  {15, 12, false}, {14, 13, false}, {-15, -8, false}, {40, 100, false},
};

TEST_F(GameTest, EnemyInTheHitWindowCostsADeleteAndTheHeroJumpsToARandomPlace) {
  for (const WindowCase& c : window_cases) {
    // Frees the previous row's entities and puts del_num back to 3, which the counts below start
    // from.
    reset_game();
    Hero* h = hero_at(300, 200);
    Enemy* e = enemy_at(300 + c.dx, 200 + c.dy);
    std::vector<int> r = rand_after(5, 3);
    srand(5);
    h->Act();
    if (c.inside) {
      EXPECT_EQ(del_num, 2) << "offset " << c.dx << ", " << c.dy;
      EXPECT_EQ(h->GetX(), r[0] % 640);
      EXPECT_EQ(h->GetY(), r[1] % 480);
      EXPECT_EQ(TestAccess::invulnerable(h), 180);
      EXPECT_EQ(rand(), r[2]) << "a jump draws two numbers";
    } else {
      EXPECT_EQ(del_num, 3) << "offset " << c.dx << ", " << c.dy;
      EXPECT_EQ(h->GetX(), 300);
      EXPECT_EQ(h->GetY(), 200);
      EXPECT_EQ(TestAccess::invulnerable(h), 0);
    }
    EXPECT_EQ(enemies, (std::list<Enemy*>{e})) << "a hit never removes the enemy";
    EXPECT_EQ(e->GetX(), 300 + c.dx);
  }
}

// The pick-up walk never looks at the protection, so a hero with 100 ticks left still collects,
// and the counter drops to 99 whether or not it does.
TEST_F(GameTest, PowerUpInTheSameWindowIsPickedUpEvenWhileProtected) {
  for (const WindowCase& c : window_cases) {
    reset_game();
    Hero* h = hero_at(300, 200, 100);
    PowerUp* p = powerup_at(300 + c.dx, 200 + c.dy);
    h->Act();
    EXPECT_EQ(del_num, c.inside ? 4 : 3) << "offset " << c.dx << ", " << c.dy;
    EXPECT_EQ(powerups.empty(), c.inside) << "offset " << c.dx << ", " << c.dy;
    // A pick-up deletes p, so the pointer is compared only when the power-up must still be there.
    if (!c.inside) {
      EXPECT_EQ(powerups.front(), p);
    }
    EXPECT_EQ(TestAccess::invulnerable(h), 99);
  }
}

TEST_F(GameTest, TwoEnemiesInTheWindowCostOneDeleteAndOneJump) {
  Hero* h = hero_at(300, 200);
  enemy_at(300, 200);
  // Offset (-10, 5) is inside the window as well, so only the protection set by the first hit
  // keeps this enemy from costing a second delete.
  enemy_at(290, 205);
  std::vector<int> r = rand_after(9, 3);
  srand(9);
  h->Act();
  EXPECT_EQ(del_num, 2);
  EXPECT_EQ(h->GetX(), r[0] % 640);
  EXPECT_EQ(h->GetY(), r[1] % 480);
  EXPECT_EQ(rand(), r[2]);
  EXPECT_EQ(enemies.size(), 2u);
}

TEST_F(GameTest, AnEnemyWaitingWhereTheHeroJumpsToDoesNotHitInTheSameTick) {
  std::vector<int> r = rand_after(11, 3);
  const int jump_x = r[0] % 640, jump_y = r[1] % 480;
  // Uses 12 in both directions although the window reaches only 7 upwards, so it asks for slightly
  // more distance than is needed.
  ASSERT_TRUE(std::abs(jump_x - 100) > 14 || std::abs(jump_y - 100) > 12) << "the jump must leave the first window";
  Hero* h = hero_at(100, 100);
  enemy_at(100, 100);
  enemy_at(jump_x, jump_y);  // later in the list: tested after the jump
  srand(11);
  h->Act();
  EXPECT_EQ(del_num, 2) << "the protection set by the first hit covers the rest of the walk";
  EXPECT_EQ(h->GetX(), jump_x);
  EXPECT_EQ(h->GetY(), jump_y);
  EXPECT_EQ(rand(), r[2]) << "one jump only";
  // The full 180, not 179: the countdown comes before the hit test within Act, so the new
  // protection first shrinks in the next tick.
  EXPECT_EQ(TestAccess::invulnerable(h), 180);
}

TEST_F(GameTest, ProtectionKeepsOffHitsFor179TicksAndTheHitComesInThe180th) {
  srand(3);
  myHero = new Hero;  // protected from creation
  Enemy* e = new Enemy;
  // The first round uses up the protection given by the constructor, the second the one given by
  // the hit that ended the first.
  for (int round = 0; round < 2; round++) {
    const int start = del_num;
    for (int tick = 1; tick <= 180; tick++) {
      TestAccess::place(e, myHero->GetX(), myHero->GetY());  // stays on the hero
      myHero->Act();
      if (tick < 180) {
        ASSERT_EQ(del_num, start) << "round " << round << ", tick " << tick;
        EXPECT_EQ(TestAccess::invulnerable(myHero), 180 - tick);
      }
    }
    EXPECT_EQ(del_num, start - 1) << "round " << round << ": the 180th tick hits";
    EXPECT_EQ(TestAccess::invulnerable(myHero), 180) << "a hit starts the same protection again";
  }
}

TEST_F(GameTest, HitAndPickUpInOneTickCancelAndThePickUpUsesTheNewPlace) {
  // A seed whose jump lands far from (100, 100).
  unsigned seed = 1;
  std::vector<int> r;
  for (;; seed++) {
    r = rand_after(seed, 2);
    // With x above 200 the jump is more than 100 pixels from the old place, well past the window's
    // 14, so y need not be checked.
    if (r[0] % 640 > 200) break;
  }
  Hero* h = hero_at(100, 100);
  enemy_at(100, 100);
  PowerUp* at_old = powerup_at(100, 100);
  powerup_at(r[0] % 640, r[1] % 480);
  srand(seed);
  h->Act();
  // The hit takes one delete and the power-up at the new place gives it back: 3 - 1 + 1 = 3. The
  // one at the old place stays because the pick-up walk runs after the jump.
  EXPECT_EQ(del_num, 3);
  EXPECT_EQ(powerups, (std::list<PowerUp*>{at_old}));
}

TEST_F(GameTest, OfTwoPowerUpsInTheWindowTheFrontOneIsTakenFirstAndTheOtherNextTick) {
  Hero* h = hero_at(200, 200, 180);
  powerup_at(201, 201);
  PowerUp* second = powerup_at(199, 199);
  h->Act();
  EXPECT_EQ(del_num, 4);
  EXPECT_EQ(powerups, (std::list<PowerUp*>{second}));
  // Hero::Act stops its walk after one pick-up, so the second power-up needs another call.
  h->Act();
  EXPECT_EQ(del_num, 5);
  EXPECT_TRUE(powerups.empty());
}

struct SteerCase {
  int x, y;
  const char* keys;  // of "wasd"
  int ex, ey;        // after one tick
};

TEST_F(GameTest, KeysMoveTheHeroTwoPixelsAndItIsClampedTo0To640And0To480) {
  // Each held key is applied before the clamp, so opposite keys cancel out, 639 + 2 = 641 comes
  // back to 640, and 1 - 2 = -1 comes back to 0. The upper limits are the screen size itself, not
  // one less.
  const SteerCase cases[] = {
      {300, 200, "d", 302, 200}, {300, 200, "a", 298, 200}, {300, 200, "w", 300, 198},
      {300, 200, "s", 300, 202}, {300, 200, "da", 300, 200}, {300, 200, "ws", 300, 200},
      {300, 200, "ds", 302, 202}, {300, 200, "aw", 298, 198}, {639, 200, "d", 640, 200},
      {640, 200, "d", 640, 200}, {300, 479, "s", 300, 480}, {300, 480, "s", 300, 480},
      {1, 200, "a", 0, 200},     {300, 1, "w", 300, 0},     {640, 480, "ds", 640, 480},
      {0, 0, "aw", 0, 0},        {300, 200, "", 300, 200},
  };
  const struct {
    char c;
    int code;
  } keymap[] = {{'w', KEY_W}, {'a', KEY_A}, {'s', KEY_S}, {'d', KEY_D}};
  for (const SteerCase& c : cases) {
    reset_game();
    Hero* h = hero_at(c.x, c.y, 50);
    // Writes all four entries for every case, so no key stays held from the case before.
    for (const auto& k : keymap) key[k.code] = std::string(c.keys).find(k.c) != std::string::npos;
    h->Act();
    EXPECT_EQ(h->GetX(), c.ex) << "from " << c.x << ", " << c.y << " with '" << c.keys << "'";
    EXPECT_EQ(h->GetY(), c.ey) << "from " << c.x << ", " << c.y << " with '" << c.keys << "'";
  }
}

TEST_F(GameTest, EnemyStepsOnePixelOnEachAxisAndAlternatesWhenLevelWithTheHero) {
  hero_at(100, 100);
  Enemy* level_x = enemy_at(100, 50);
  Enemy* far = enemy_at(150, 130);
  // An enemy level with the hero takes the "not less" branch and steps back to 99; from there it
  // is less and returns to 100, and so on.
  const int xs[] = {99, 100, 99, 100};
  for (int step = 0; step < 4; step++) {
    level_x->Act();
    far->Act();
    EXPECT_EQ(level_x->GetX(), xs[step]) << "step " << step;
    EXPECT_EQ(level_x->GetY(), 51 + step);
    EXPECT_EQ(far->GetX(), 149 - step);
    EXPECT_EQ(far->GetY(), 129 - step);
  }
  Enemy* on = enemy_at(100, 100);
  on->Act();
  EXPECT_EQ(on->GetX(), 99);
  EXPECT_EQ(on->GetY(), 99);
  on->Act();
  EXPECT_EQ(on->GetX(), 100);
  EXPECT_EQ(on->GetY(), 100);
}

TEST_F(GameTest, BoxSpendsADeleteWhateverIsLeft) {
  // The constructor has no lower limit: 0 becomes -1 and -2 becomes -3.
  const int before[] = {3, 1, 0, -2};
  for (int d : before) {
    reset_game();
    del_num = d;
    Box* b = new Box(123, 45);
    EXPECT_EQ(del_num, d - 1);
    EXPECT_EQ(TestAccess::x(b), 123);
    EXPECT_EQ(TestAccess::y(b), 45);
    EXPECT_EQ(TestAccess::life(b), 120);
    EXPECT_EQ(boxes, (std::list<Box*>{b}));
  }
}

TEST_F(GameTest, BoxFiresInIts120thActAndDeletesOnlyEnemiesWithin19PixelsOnBothAxes) {
  hero_at(600, 400);
  struct Spot {
    int dx, dy;
    bool deleted;
  };
  const Spot spots[] = {
      {0, 0, true},    {19, 0, true},    {-19, 0, true},  {20, 0, false}, {-20, 0, false},
      {0, 19, true},   {0, -19, true},   {0, 20, false},  {0, -20, false}, {19, 19, true},
      {-19, -19, true}, {19, -20, false}, {-20, 19, false}, {5, 5, true},  {100, 0, false},
  };
  // Holds only the enemies that must outlive the box; pointers to the others dangle once it fires.
  std::vector<Enemy*> survivors;
  for (const Spot& s : spots) {
    Enemy* e = enemy_at(200 + s.dx, 200 + s.dy);
    if (!s.deleted) survivors.push_back(e);
  }
  Box* b = new Box(200, 200);
  // 119 calls bring the fuse from 120 down to 1, and no enemy may go before the last one.
  for (int act = 1; act < 120; act++) {
    b->Act();
    ASSERT_EQ(enemies.size(), std::size(spots)) << "act " << act;
  }
  EXPECT_EQ(TestAccess::life(b), 1);
  EXPECT_EQ(boxes.size(), 1u);
  // Firing ends with the box deleting itself, so its fuse is read before this call and b is not
  // used after it.
  b->Act();
  EXPECT_EQ(std::vector<Enemy*>(enemies.begin(), enemies.end()), survivors)
      << "the others stay, in their order";
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(del_num, 2) << "firing gives nothing back";
}

TEST_F(GameTest, OfTwoBoxesOverTheSameEnemiesEachDeletesWhatIsInsideAtItsOwnEnd) {
  hero_at(600, 400);
  Box* first = new Box(300, 300);
  for (int i = 0; i < 60; i++) first->Act();
  Box* second = new Box(305, 300);
  enemy_at(300, 300);  // inside both
  // 22 pixels from the first box's centre and 17 from the second's, so only the second reaches it.
  Enemy* in_second = enemy_at(322, 300);
  // The first box has 60 ticks left here and deletes itself in the last pass; one pass more would
  // call Act on a freed object.
  for (int i = 0; i < 60; i++) {
    first->Act();  // fires on the last of these
    second->Act();
  }
  EXPECT_EQ(enemies, (std::list<Enemy*>{in_second}));
  EXPECT_EQ(boxes, (std::list<Box*>{second}));
  // 330 is 25 pixels from the second box's centre at 305, out of reach; the enemy added at (310,
  // 310) is 5 and 10 away, inside.
  TestAccess::place(in_second, 330, 300);  // walks out before the second box fires
  enemy_at(310, 310);  // walks in
  for (int i = 0; i < 60; i++) second->Act();
  EXPECT_EQ(enemies, (std::list<Enemy*>{in_second}));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(GameTest, HeroIsDrawnAsEightPiecesYellowWhileProtectedAndRedOtherwise) {
  // 1 is the last protected value: the colour depends on the counter being non-zero, and Render
  // does not count it down.
  const int protections[] = {180, 1, 0};
  for (int inv : protections) {
    clear_bitmap(buffer);
    clear_bitmap(reference);
    Hero* h = hero_at(100, 60, inv);
    h->Render(buffer);
    int c = inv ? rgb(255, 255, 0) : rgb(255, 0, 0);
    expect_hero(100, 60, c);
    EXPECT_EQ(headless::differing_pixels(buffer, reference), 0) << "protection " << inv;
    delete myHero;
    myHero = nullptr;
  }
}

TEST_F(GameTest, EnemyDrawsDigitThenBlueGreenRedFromFourRandsEveryFrame) {
  const unsigned seeds[] = {1, 2, 99, 4242};
  Enemy* e = enemy_at(50, 70);
  for (unsigned seed : seeds) {
    // Four numbers for the frame and a fifth to show that Render drew no more.
    std::vector<int> r = rand_after(seed, 5);
    clear_bitmap(buffer);
    clear_bitmap(reference);
    srand(seed);
    e->Render(buffer);
    EXPECT_EQ(rand(), r[4]) << "seed " << seed << ": four numbers per frame";
    // Blue is drawn first and red last, so the numbers go into rgb in reverse order.
    expect_text(50, 70, std::to_string(r[0] % 10), rgb(r[3] % 256, r[2] % 256, r[1] % 256));
    EXPECT_EQ(headless::differing_pixels(buffer, reference), 0) << "seed " << seed;
  }
}

TEST_F(GameTest, PowerUpIsAYellowStarAndABoxASquareOf28RedOs) {
  powerup_at(10, 20)->Render(buffer);
  new Box(300, 200);
  boxes.front()->Render(buffer);
  expect_text(10, 20, "*", rgb(255, 255, 0));
  // Seven steps of 8 pixels, from -24 to 24, on four sides give the 28 letters; the sides lie 20
  // pixels from the centre, so at (300, 200) they are drawn at 280 and 320 across and at 180 and
  // 220 down.
  for (int i = -3; i <= 3; i++) {
    expect_text(280, 200 + 8 * i, "o", rgb(255, 0, 0));
    expect_text(320, 200 + 8 * i, "o", rgb(255, 0, 0));
    expect_text(300 + 8 * i, 180, "o", rgb(255, 0, 0));
    expect_text(300 + 8 * i, 220, "o", rgb(255, 0, 0));
  }
  EXPECT_EQ(headless::differing_pixels(buffer, reference), 0);
  EXPECT_EQ(headless::pixel(buffer, 300, 200), (headless::Rgb{0, 0, 0})) << "the square is hollow";
}
