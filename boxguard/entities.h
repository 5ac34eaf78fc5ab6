// The four kinds of object on boxguard's field: the hero, the enemies that
// chase it, the power-ups that give back a delete and the boxes that delete
// the enemies inside them when their fuse runs out.
#pragma once

struct BITMAP;

class Hero {
 public:
  Hero();
  void Act();
  void Render(BITMAP* bmp);
  int GetX() const { return x; }
  int GetY() const { return y; }

 private:
  friend struct TestAccess;
  int x;             // left edge of the "H", kept in 0..SCREEN_W
  int y;             // top edge of the "H", kept in 0..SCREEN_H
  int invulnerable;  // ticks of protection left after the start or a hit
};

class Enemy {
 public:
  Enemy();
  void Act();
  void Render(BITMAP* bmp);
  int GetX() const { return x; }
  int GetY() const { return y; }

 private:
  friend struct TestAccess;
  int x;  // top-left of its digit
  int y;
};

class PowerUp {
 public:
  PowerUp();
  ~PowerUp();
  void Render(BITMAP* bmp);
  int GetX() const { return x; }
  int GetY() const { return y; }

 private:
  friend struct TestAccess;
  int x;  // top-left of its "*"
  int y;
};

class Box {
 public:
  Box(int x, int y);
  void Act();
  void Render(BITMAP* bmp);

 private:
  friend struct TestAccess;
  int x;     // centre of the square: where the mouse was when it was placed
  int y;
  int life;  // fuse: ticks left before the box fires
};
