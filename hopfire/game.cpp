#include "game.h"

#include <cstdlib>

BITMAP* buffer = nullptr;
int64_t start_time = 0;
std::atomic<int64_t> timer{0};
bool end_game = false;
bool game_over = false;
int32_t loop_num = 0;
character player = {0, 0, 0, 0};
std::vector<character> star;
std::vector<character> enemy;

namespace {

const int ground = 458;          // lowest y of the player, and of an enemy after its clamp
const int player_max_x = 630;    // the player's x runs from 0 to this
const int run_speed = 11;
const int jump_speed = -15;
const int fall_cap = 20;         // the player's; enemies fall without a cap
const int fire_period = 7;       // frames; fire only when loop_num is a multiple
const int shot_rise = -6;
const int spawn_period = 25;     // frames; spawn only when loop_num is a multiple
const size_t enemy_cap = 20;
const int spawn_x_min = 32;      // a new enemy drops in at x 32 to 607 and y 10
const int spawn_x_span = 576;
const int spawn_y = 10;
const int enemy_speed_cap = 6;
const int hop_speed = -18;
const int shot_range = 30;
const int touch_range = 10;
const int side_left = 0;         // shots and enemies leave past these
const int side_right = 640;
const int frame_ms = 20;

// The scenery drawn every frame: a row of "_" just below the ground and a
// column of "|" at each side.
const int ground_glyphs = 58;
const int ground_glyph_step = 11;  // pixels between two "_"
const int ground_row = 460;        // top edge of the "_" row
const int wall_glyphs = 32;
const int wall_glyph_step = 15;    // pixels between two "|"
const int left_wall_x = 5;
const int right_wall_x = 633;

bool on_ground(const character& c) { return c.y > ground - 1; }

bool off_side(const character& c) { return c.x > side_right || c.x < side_left; }

void move_player() {
  player.x_vel = 0;
  if (on_ground(player))
    player.y_vel = 0;
  else
    player.y_vel += 1;
  if (key[KEY_LEFT]) player.x_vel = -run_speed;
  if (key[KEY_RIGHT]) player.x_vel = run_speed;
  // The walls are where the last clamp left the player: x 0 and x 630 exactly.
  bool at_wall = player.x <= 0 || player.x > player_max_x - 1;
  if (key[KEY_UP] && player.y_vel >= 0 && (on_ground(player) || at_wall)) player.y_vel = jump_speed;
  if (player.y_vel > fall_cap) player.y_vel = fall_cap;
  if (key[KEY_SPACE] && loop_num % fire_period == 0)
    star.push_back({player.x, player.y, 2 * player.x_vel, shot_rise});
  player.y += player.y_vel;
  player.x += player.x_vel;
  if (player.y > ground) player.y = ground;
  if (player.x < 0) player.x = 0;
  if (player.x > player_max_x) player.x = player_max_x;
}

void move_shots() {
  for (size_t i = 0; i < star.size();) {
    character& s = star[i];
    s.x += s.x_vel;
    s.y += s.y_vel;
    s.y_vel += 1;
    if (off_side(s) || s.y > ground)
      star.erase(star.begin() + i);
    else
      i++;
  }
}

void spawn_enemy() {
  if (loop_num % spawn_period == 0 && enemy.size() < enemy_cap)
    enemy.push_back({rand() % spawn_x_span + spawn_x_min, spawn_y, 0, 0});
}

// Index of the first shot within range of e, or -1.
long shot_hitting(const character& e) {
  for (size_t j = 0; j < star.size(); j++)
    if (hit(e, star[j], shot_range)) return long(j);
  return -1;
}

void move_enemies() {
  for (size_t i = 0; i < enemy.size();) {
    character& e = enemy[i];
    if (on_ground(e)) e.x_vel += e.x < player.x ? 1 : -1;
    if (e.x_vel > enemy_speed_cap) e.x_vel = enemy_speed_cap;
    if (e.x_vel < -enemy_speed_cap) e.x_vel = -enemy_speed_cap;
    if (player.y < e.y && e.y == ground) e.y_vel = hop_speed;
    if (e.y > ground) e.y = ground;
    e.x += e.x_vel;
    e.y += e.y_vel;
    if (on_ground(e))
      e.y_vel = 0;
    else
      e.y_vel += 1;
    long s = shot_hitting(e);
    if (s >= 0) {
      star.erase(star.begin() + s);
      enemy.erase(enemy.begin() + i);
      continue;
    }
    if (off_side(e)) {
      enemy.erase(enemy.begin() + i);
      continue;
    }
    if (hit(e, player, touch_range)) game_over = true;
    i++;
  }
}

}  // namespace

void update_timer() { timer++; }
END_OF_FUNCTION(update_timer)

bool hit(character a, character b, int range) {
  return b.x - range < a.x && a.x < b.x + range && b.y - range < a.y && a.y < b.y + range;
}

void logic() {
  start_time = timer;
  if (key[KEY_ESC]) end_game = true;
  move_player();
  move_shots();
  spawn_enemy();
  move_enemies();
}

void draw() {
  textprintf_ex(buffer, font, player.x, player.y, makecol(0, 255, 0), -1, "&");
  for (int k = 0; k < ground_glyphs; k++)
    textprintf_ex(buffer, font, ground_glyph_step * k, ground_row, makecol(255, 255, 255), -1, "_");
  for (int k = 0; k < wall_glyphs; k++) {
    int y = wall_glyph_step * k;
    textprintf_ex(buffer, font, left_wall_x, y, makecol(255, 255, 255), -1, "|");
    textprintf_ex(buffer, font, right_wall_x, y, makecol(255, 255, 255), -1, "|");
  }
  for (const character& s : star) textprintf_ex(buffer, font, s.x, s.y, makecol(255, 255, 255), -1, "*");
  for (const character& e : enemy) textprintf_ex(buffer, font, e.x, e.y, makecol(255, 0, 0), -1, "#");
  blit(buffer, screen, 0, 0, 0, 0, 640, 480);
}

void game_over_wait() {
  textprintf_centre_ex(screen, font, 320, 240, makecol(255, 0, 0), -1, "Game Over");
  while (!key[KEY_ESC]) rest(1);
}

void pace() {
  // Sleeps rather than spins; a slow frame is not made up.
  while (timer < start_time + frame_ms) rest(1);
}

void run_frame() {
  logic();
  draw();
  if (game_over) game_over_wait();
  clear_to_color(buffer, makecol(0, 0, 0));
  pace();
  loop_num += 1;
}

void reset_game() {
  start_time = 0;
  timer = 0;
  end_game = false;
  game_over = false;
  loop_num = 0;
  player = {320, 0, 0, 0};
  star.clear();
  enemy.clear();
}
