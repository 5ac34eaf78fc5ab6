// The ball-and-paddle game: a ball that bounces off the window's edges, a
// paddle on the arrow keys, the score, the lives and the losing screen.
#pragma once

#include <allegro.h>

#include <string>

// The ball, drawn as "O"; its size is that of its text in the font.
class CBall {
 public:
  CBall(int x, int y, int xVel, int yVel);
  ~CBall();
  int GetX() const { return m_x; }
  int GetY() const { return m_y; }
  float GetXVel() const { return m_xVel; }
  float GetYVel() const { return m_yVel; }
  void SetPos(int x, int y);
  void SetVel(float xVel, float yVel);
  // One frame's travel: each coordinate plus its velocity, truncated.
  void Move();

 private:
  int m_x;       // left edge of the "O", in window pixels
  int m_y;       // top edge of the "O"; y grows downwards
  float m_xVel;  // pixels per frame along x, positive to the right
  float m_yVel;  // pixels per frame along y, positive downwards
};

// The paddle, drawn as "----------" on a fixed row near the bottom.
class CPaddle {
 public:
  CPaddle(int x, int y);
  int GetX() const { return m_x; }
  int GetY() const { return m_y; }
  void SetPos(int x);

 private:
  int m_x;  // left edge of the paddle text
  int m_y;  // top edge of the paddle text; never changes
};

// The whole game: one logic step and one frame per Update.
class CGame {
 public:
  CGame();
  ~CGame();
  CGame(const CGame&) = delete;
  CGame& operator=(const CGame&) = delete;

  void Update();
  void Lose();
  bool CanExit() const { return m_canExit; }

  // For start-up checks and tests. The ball and the paddle are handed out
  // mutable so that a test can place them; the game itself never calls these.
  // A fresh CGame is the reset.
  BITMAP* GetBuffer() const { return m_buffer; }
  CBall* GetBall() const { return m_ball; }
  CPaddle* GetPaddle() const { return m_paddle; }
  int GetScore() const { return m_score; }
  int GetLives() const { return m_lives; }

 private:
  BITMAP* m_buffer;   // the off-screen frame, 640x480; owned
  CBall* m_ball;      // owned
  CPaddle* m_paddle;  // owned
  int m_score;        // frames with paddle contact so far
  int m_lives;        // lives left
  bool m_canExit;     // set once the game is to end; main's loop reads it
};

// The decimal text of n, as a stream writes it.
std::string NumToStr(int n);
