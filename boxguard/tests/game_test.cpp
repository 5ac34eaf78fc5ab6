/*
 * Checks boxguard's field set-up, tick, frame, play loop and closing screen without a display. The
 * tests place objects, call one game function, then read the shared globals such as enemies, boxes
 * and del_num, or compare pixels with a reference bitmap. Where a call blocks on a held button, a
 * missing tick or a key, a second thread sleeps briefly and changes the input. Where places or
 * colours are random, rand is seeded, its numbers recorded, and seeded again so the game draws the
 * same ones.
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

const char* status_format = "You have %i deletes left, use them wisely...";

// Whether the status line with `n` deletes shows in white at the top-left of `bmp`.
bool status_shows(BITMAP* bmp, int n) {
  char line[80];
  snprintf(line, sizeof line, status_format, n);
  return shows_text(bmp, 0, 0, line, makecol(255, 255, 255));
}

}  // namespace

// The 24 numbers go two to an object: r[0] and r[1] place the hero, r[2] to r[21] the ten enemies,
// r[22] and r[23] the power-up. A change in the order of the draws shows up here.
TEST_F(GameTest, SetUpMakesTheHeroThenTenEnemiesThenOnePowerUpFromTheFirstRands) {
  srand(1);
  std::vector<int> r;
  for (int i = 0; i < 24; i++) r.push_back(rand());
  srand(1);
  set_up_field();
  ASSERT_NE(myHero, nullptr);
  EXPECT_EQ(myHero->GetX(), r[0] % 640);
  EXPECT_EQ(myHero->GetY(), r[1] % 480);
  ASSERT_EQ(enemies.size(), 10u);
  int i = 2;
  for (Enemy* e : enemies) {
    EXPECT_EQ(e->GetX(), r[i] % 640) << "enemy " << (i - 2) / 2;
    EXPECT_EQ(e->GetY(), r[i + 1] % 480);
    i += 2;
  }
  ASSERT_EQ(powerups.size(), 1u);
  EXPECT_EQ(powerups.front()->GetX(), r[22] % 640);
  EXPECT_EQ(powerups.front()->GetY(), r[23] % 480);
  EXPECT_EQ(del_num, 3);
  EXPECT_EQ(level, 1);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(GameTest, TickRunsTheBoxesThenTheEnemiesThenTheHero) {
  hero_at(400, 300);
  key[KEY_D] = 1;
  enemy_at(319, 300);                   // steps to 320, just out of the box, in this tick
  Enemy* chaser = enemy_at(401, 100);   // compares with the hero's x before its step
  Box* box = new Box(300, 300);
  // A new box has 120 steps of life and each Act takes one, so after 119 it fires in the coming
  // tick. Were the enemies to move first, the one at 319 would already be at 320 and survive.
  for (int i = 0; i < 119; i++) box->Act();
  do_tick();
  EXPECT_EQ(enemies, (std::list<Enemy*>{chaser})) << "the box fired on the enemies' old places";
  EXPECT_TRUE(boxes.empty());
  // The hero goes from 400 to 402 in this tick. The chaser at 401 steps left only because it still
  // sees him at 400; after his step it would have gone right to 402.
  EXPECT_EQ(chaser->GetX(), 400);
  EXPECT_EQ(myHero->GetX(), 402);
}

TEST_F(GameTest, HeldButtonPlacesOneBoxAtTheMouseWhichActsInTheSameTick) {
  hero_at(600, 400, 180);
  enemy_at(10, 400);
  mouse_x = 250;
  mouse_y = 150;
  mouse_b = 1;
  std::thread person([] {
    sleep_ms(150);
    mouse_x = 10;  // moved while held: the box stays where the press began
    sleep_ms(50);
    mouse_b = 0;
  });
  auto t0 = Clock::now();
  do_tick();
  double held = seconds_since(t0);
  // Joined ahead of the ASSERT lines: a failed ASSERT returns from the test, and destroying a
  // thread that is still joinable ends the whole program.
  person.join();
  EXPECT_GE(held, 0.19) << "the tick waited for the release";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(TestAccess::x(boxes.front()), 250);
  EXPECT_EQ(TestAccess::y(boxes.front()), 150);
  EXPECT_EQ(TestAccess::life(boxes.front()), 119);
  EXPECT_EQ(del_num, 2);
  do_tick();
  EXPECT_EQ(boxes.size(), 1u) << "no box without a new press";
  EXPECT_EQ(TestAccess::life(boxes.front()), 118);
  EXPECT_EQ(del_num, 2);
}

TEST_F(GameTest, LastEnemiesDeletedBringTheNextLevelInTheSameTick) {
  hero_at(600, 400, 180);
  PowerUp* left_over = powerup_at(5, 470);
  for (int wave = 2; wave <= 3; wave++) {
    // Every enemy of the field sits inside a box about to fire.
    Box* box = new Box(200, 200);
    for (int i = 0; i < 119; i++) box->Act();
    for (Enemy* e : enemies) TestAccess::place(e, 200, 200);
    if (enemies.empty()) enemy_at(200, 200);
    const size_t powerups_before = powerups.size();
    // The new wave draws the tick's only random numbers: the enemies' places, then the power-ups'.
    std::vector<int> r;
    srand(40 + wave);
    // Ten enemies and one power-up per wave number, two draws each: wave 2 takes 2 * 11 * 2 = 44,
    // where r[0] to r[39] place enemies and r[40] to r[43] power-ups.
    for (int i = 0; i < 2 * 11 * wave; i++) r.push_back(rand());
    srand(40 + wave);
    do_tick();
    EXPECT_EQ(level, wave);
    ASSERT_EQ(enemies.size(), size_t(10 * wave));
    ASSERT_EQ(powerups.size(), powerups_before + wave);
    EXPECT_EQ(powerups.front(), left_over) << "power-ups of earlier levels stay";
    int i = 0;
    for (Enemy* e : enemies) {
      EXPECT_EQ(e->GetX(), r[i] % 640) << "wave " << wave << ", enemy " << i / 2;
      EXPECT_EQ(e->GetY(), r[i + 1] % 480) << "wave " << wave << ", enemy " << i / 2;
      i += 2;
    }
    auto p = std::next(powerups.begin(), powerups_before);
    for (; p != powerups.end(); ++p, i += 2) {
      EXPECT_EQ((*p)->GetX(), r[i] % 640) << "wave " << wave << ", power-up after the enemies";
      EXPECT_EQ((*p)->GetY(), r[i + 1] % 480) << "wave " << wave << ", power-up after the enemies";
    }
  }
}

TEST_F(GameTest, BoxThatFiresMidWalkLeavesTheBoxesAfterItTheirStepInThatTick) {
  hero_at(600, 400, 180);
  enemy_at(10, 10);
  Box* before = new Box(100, 100);
  Box* firing = new Box(200, 200);
  for (int i = 0; i < 119; i++) firing->Act();
  Box* after = new Box(300, 300);
  mouse_x = 400;
  mouse_y = 300;
  mouse_b = 1;
  std::thread person([] {
    sleep_ms(30);
    mouse_b = 0;
  });
  do_tick();  // also places a fourth box behind them
  person.join();
  // Of four boxes the fired one is gone, leaving the other three in order of creation. If its
  // removal made the walk skip a box, that one would still have its full 120.
  ASSERT_EQ(boxes.size(), 3u);
  auto it = boxes.begin();
  EXPECT_EQ(*it++, before);
  EXPECT_EQ(*it++, after);
  EXPECT_EQ(TestAccess::life(before), 119);
  EXPECT_EQ(TestAccess::life(after), 119) << "the box behind the one that fired still steps";
  EXPECT_EQ(TestAccess::life(*it), 119) << "the box placed in the tick steps too";
}

TEST_F(GameTest, FrameIsHeroEnemiesPowerUpsBoxesThenTheStatusLineCopiedToTheScreen) {
  hero_at(100, 100);
  Enemy* e = enemy_at(102, 100);     // over the hero's "H"
  powerup_at(103, 101);              // over the enemy
  new Box(120, 100);                 // its left side over all three
  new Box(30, 4);                    // its top row under the status line
  // Set after the boxes are made, because making a box spends a delete.
  del_num = -1;
  // The reference starts out black, so any magenta that the frame fails to clear or copy over
  // counts as a difference.
  clear_to_color(buffer, rgb(255, 0, 255));
  clear_to_color(screen, rgb(255, 0, 255));
  std::vector<int> r;
  srand(31);
  for (int i = 0; i < 4; i++) r.push_back(rand());
  srand(31);
  draw_frame(buffer);

  int red = rgb(255, 0, 0), yellow = rgb(255, 255, 0);
  expect_hero(100, 100, red);
  // The enemy draws four numbers: the digit first, then blue, green and red, hence r[3] as the red
  // part.
  expect_text(e->GetX(), e->GetY(), std::to_string(r[0] % 10), rgb(r[3] % 256, r[2] % 256, r[1] % 256));
  expect_text(103, 101, "*", yellow);
  const int centres[2][2] = {{120, 100}, {30, 4}};
  for (const auto& c : centres) {
    for (int i = -3; i <= 3; i++) {
      expect_text(c[0] - 20, c[1] + 8 * i, "o", red);
      expect_text(c[0] + 20, c[1] + 8 * i, "o", red);
    }
    for (int i = -3; i <= 3; i++) {
      expect_text(c[0] + 8 * i, c[1] - 20, "o", red);
      expect_text(c[0] + 8 * i, c[1] + 20, "o", red);
    }
  }
  // Drawn last and transparent, so the box at (30, 4) shows between the strokes: its sides have an
  // "o" at y -4 and 4, which reach into the text's rows 0 to 7.
  textprintf_ex(reference, font, 0, 0, rgb(255, 255, 255), -1, status_format, -1);
  EXPECT_EQ(headless::differing_pixels(buffer, reference), 0);
  EXPECT_EQ(headless::differing_pixels(screen, reference), 0);
  EXPECT_TRUE(status_shows(screen, -1));
}

struct StopCase {
  bool esc, close;
};

TEST_F(GameTest, EscOrTheCloseButtonAtTheStartOfAPassEndsPlayBeforeAnyTickOrFrame) {
  const StopCase cases[] = {{true, false}, {false, true}, {true, true}};
  for (const StopCase& c : cases) {
    reset_game();
    hero_at(300, 300);
    Enemy* e = enemy_at(10, 10);
    key[KEY_ESC] = c.esc;
    quitnow = c.close;
    // Two ticks are pending, so play has work to do; the unchanged count and the magenta corner
    // show that neither a tick nor a frame came first.
    logic_time = 2;
    clear_to_color(screen, rgb(255, 0, 255));
    EXPECT_TRUE(run_game(buffer)) << "esc " << c.esc << ", close " << c.close;
    EXPECT_EQ(logic_time, 2);
    EXPECT_EQ(e->GetX(), 10);
    EXPECT_EQ(headless::pixel(screen, 0, 0), (headless::Rgb{255, 0, 255}));
  }
}

TEST_F(GameTest, CloseDuringAPassEndsPlayAtTheNextPassUnlessThatPassEndedTheGame) {
  const bool last_delete_lost[] = {false, true};
  for (bool lost : last_delete_lost) {
    reset_game();
    // A protected hero survives the overlapping enemy, and the close request makes run_game return
    // true. Unprotected, he loses the only delete, the game ends in that same pass and the result
    // is false despite the request.
    hero_at(300, 300, lost ? 0 : 180);
    Enemy* e = enemy_at(300, 300);
    del_num = 1;
    std::thread window([] {
      sleep_ms(50);
      close_callback();  // pressed while the pass waits for its tick
      logic_timer();
    });
    bool quit = run_game(buffer);
    window.join();
    EXPECT_EQ(quit, !lost) << (lost ? "game ended in that pass" : "play went on");
    EXPECT_EQ(e->GetX(), 299) << "exactly one tick ran";
    EXPECT_TRUE(status_shows(screen, lost ? 0 : 1)) << "that pass drew its frame";
  }
}

TEST_F(GameTest, LastDeleteLostToAHitEndsTheGameAfterTheWholeBatchAndItsFrame) {
  hero_at(300, 300);
  enemy_at(300, 300);
  del_num = 2;
  Box* box = new Box(500, 400);  // counts the ticks; spends the last but one delete
  logic_time = 3;
  EXPECT_FALSE(run_game(buffer));
  EXPECT_EQ(del_num, 0);
  EXPECT_EQ(logic_time, 0);
  EXPECT_EQ(TestAccess::life(box), 117) << "all three ticks of the batch ran";
  EXPECT_TRUE(status_shows(screen, 0));
}

TEST_F(GameTest, BoxWithTheLastDeleteAndAHitInOneBatchShowMinusOneAndRunTheMissedTicks) {
  hero_at(300, 300);
  enemy_at(300, 300);
  // Placing the box takes this from 1 to 0 and the hit takes it to -1, so the game has to end
  // below zero too.
  del_num = 1;
  mouse_x = 500;
  mouse_y = 400;
  mouse_b = 1;
  logic_time = 1;
  std::thread person([] {
    sleep_ms(100);
    for (int i = 0; i < 4; i++) logic_timer();  // the timer goes on while the button is held
    mouse_b = 0;
  });
  bool quit = run_game(buffer);
  person.join();
  EXPECT_FALSE(quit);
  EXPECT_EQ(del_num, -1);
  EXPECT_EQ(logic_time, 0);
  ASSERT_EQ(boxes.size(), 1u);
  // One pending tick plus four raised during the press make five: 120 - 5 = 115.
  EXPECT_EQ(TestAccess::life(boxes.front()), 115) << "the placing tick and the four missed ones";
  EXPECT_TRUE(status_shows(screen, -1));
  EXPECT_TRUE(shows_text(screen, 480, 400, "o", rgb(255, 0, 0))) << "the new box is drawn";
}

TEST_F(GameTest, GameOverIsRedOnBlackFromTheCentreAndWaitsForEscAlone) {
  clear_to_color(screen, rgb(255, 0, 255));
  quitnow = 1;  // the close button has no effect here
  std::thread person([] {
    sleep_ms(150);
    key[KEY_ESC] = 1;
  });
  auto t0 = Clock::now();
  game_over();
  double waited = seconds_since(t0);
  person.join();
  EXPECT_GE(waited, 0.14);
  clear_to_color(reference, rgb(255, 0, 255));
  expect_text(320, 240, "GAME OVER", rgb(255, 0, 0), rgb(0, 0, 0));
  EXPECT_EQ(headless::differing_pixels(screen, reference), 0);
  // Nine letters of 8 pixels make 72, so the black background spans x 320 to 391; x 319 lies just
  // outside and keeps the magenta.
  EXPECT_EQ(headless::pixel(screen, 320 + 71, 240 + 7), (headless::Rgb{0, 0, 0})) << "opaque to its last pixel";
  EXPECT_EQ(headless::pixel(screen, 319, 240), (headless::Rgb{255, 0, 255}));

  // ESC already held: drawn, and no wait at all.
  clear_to_color(screen, rgb(255, 0, 255));
  t0 = Clock::now();
  // KEY_ESC is still 1 from the thread above; clearing it in between would leave this call waiting
  // for ever.
  game_over();
  EXPECT_LT(seconds_since(t0), 0.1);
  EXPECT_EQ(headless::differing_pixels(screen, reference), 0);
}
