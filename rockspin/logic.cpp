// One step of play: steering, firing, motion, hits, wrap-around and spin.
#include <cmath>
#include <iterator>

#include "angles.h"
#include "field.h"

namespace {

// Each constant's type is its precision, and the field's numbers depend on it
// to the last bit: a double takes part in a sum or product worked out in double
// precision whose result is stored back into a float field; a float is
// compared or combined in single precision. Keep each as it is.

// Where the ship turns to while one arrow key is held alone.
const float up_heading = pi / 2;
const float down_heading = 3 * pi / 2;
const float left_heading = pi;
const float right_heading = 0;

const double turn_step = pi / 15;  // 12 degrees a step
const double thrust = 0.4;
const float thrust_limit = 2.0f;  // guards the addition only: the speed may end above it
const float decay = 0.75f;        // speed kept in a step without thrust
const double shot_start = 12.0;   // ahead of the ship's centre, along its heading
const float shot_speed = 5.0f;
const float hit_threshold = 44.0f;  // squared distance of two centres
const double full_turn = 2 * pi;

// Turns the heading towards the target by one step, never past it. The
// comparison is of plain numbers, so a turn never crosses 0 = 2 pi.
void turn_towards(float& heading, float target) {
  if (heading < target) {
    heading = heading + turn_step;
    if (heading > target) heading = target;
  } else if (heading > target) {
    heading = heading - turn_step;
    if (heading < target) heading = target;
  }
}

void wrap(obj& o) {
  while (o.x > SCREEN_W) o.x -= SCREEN_W;
  while (o.x < 0) o.x += SCREEN_W;
  while (o.y > SCREEN_H) o.y -= SCREEN_H;
  while (o.y < 0) o.y += SCREEN_H;
}

bool outside_window(const obj& o) { return o.x < 0 || o.y < 0 || o.x > SCREEN_W || o.y > SCREEN_H; }

// Removes every asteroid and every other shot whose centre lies within reach
// of the shot, scoring each. The ship, first in the list, is never a target.
void hit_targets(std::list<obj>::iterator shot) {
  for (auto t = std::next(objects.begin()); t != objects.end();) {
    if (t == shot) {
      ++t;
      continue;
    }
    float dx = shot->x - t->x;
    float dy = shot->y - t->y;
    float d = dx * dx + dy * dy;
    if (d <= hit_threshold) {
      explode(t);
      t = objects.erase(t);
    } else {
      ++t;
    }
  }
}

}  // namespace

void explode(std::list<obj>::iterator) { score++; }

void logic() {
  obj& ship = objects.front();

  bool up = key[KEY_UP], down = key[KEY_DOWN], left = key[KEY_LEFT], right = key[KEY_RIGHT];
  int held = up + down + left + right;
  float target = up ? up_heading : down ? down_heading : left ? left_heading : right_heading;

  if (cooldown != 0) cooldown--;
  if (key[KEY_SPACE] && cooldown == 0) {
    cooldown = cooldown_default;
    // From the ship as it is before this step's turn and move.
    obj shot;
    shot.sprite = bullet;
    shot.x = ship.x + shot_start * std::cos(static_cast<double>(ship.heading));
    shot.y = ship.y - shot_start * std::sin(static_cast<double>(ship.heading));
    shot.angle = ship.angle;
    shot.spin = 0;
    shot.speed = shot_speed;
    shot.heading = ship.heading;
    objects.push_back(shot);
  }

  if (held == 1) {
    turn_towards(ship.heading, target);
    if (ship.speed < thrust_limit) ship.speed = ship.speed + thrust;
  } else {
    ship.speed *= decay;
  }
  ship.angle = ship.heading;

  for (auto it = objects.begin(); it != objects.end();) {
    obj& o = *it;
    o.y = o.y - o.speed * std::sin(static_cast<double>(o.heading));
    o.x = o.x + o.speed * std::cos(static_cast<double>(o.heading));
    if (o.sprite == bullet) {
      if (outside_window(o)) {
        it = objects.erase(it);
        continue;
      }
      hit_targets(it);
    }
    wrap(o);
    o.angle += o.spin;
    while (o.angle > full_turn) o.angle = o.angle - full_turn;
    ++it;
  }
}
