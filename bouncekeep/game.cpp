#include "game.h"

#include <cmath>
#include <sstream>

namespace {

const char* const ball_text = "O";
const char* const paddle_text = "----------";
const int paddle_step = 3;  // pixels per frame for each arrow key held
const int paddle_y = 470;   // the paddle's fixed row: the top edge of its text
const int field_w = 640;    // the window and the off-screen frame, in pixels
const int field_h = 480;
// The window's middle: where the ball and the paddle's left end start, and
// where the losing text is centred.
const int centre_x = field_w / 2;
const int centre_y = field_h / 2;

}  // namespace

CBall::CBall(int x, int y, int xVel, int yVel)
    : m_x(x), m_y(y), m_xVel(static_cast<float>(xVel)), m_yVel(static_cast<float>(yVel)) {}

CBall::~CBall() {}

void CBall::SetPos(int x, int y) {
  m_x = x;
  m_y = y;
}

void CBall::SetVel(float xVel, float yVel) {
  m_xVel = xVel;
  m_yVel = yVel;
}

void CBall::Move() {
  m_x = static_cast<int>(m_x + m_xVel);
  m_y = static_cast<int>(m_y + m_yVel);
}

CPaddle::CPaddle(int x, int y) : m_x(x), m_y(y) {}

void CPaddle::SetPos(int x) { m_x = x; }

CGame::CGame() {
  m_score = 0;
  m_lives = 3;
  m_canExit = false;
  m_buffer = create_bitmap(field_w, field_h);
  // A new bitmap holds whatever memory it got; the first frame is drawn on black too.
  if (m_buffer) clear(m_buffer);
  m_ball = new CBall(centre_x, centre_y, 1, -1);
  m_paddle = new CPaddle(centre_x, paddle_y);
}

CGame::~CGame() {
  delete m_ball;
  delete m_paddle;
  destroy_bitmap(m_buffer);
}

void CGame::Update() {
  // The sizes come from the font at each test, never stored.
  m_ball->Move();

  if (key[KEY_RIGHT]) m_paddle->SetPos(m_paddle->GetX() + paddle_step);
  if (key[KEY_LEFT]) m_paddle->SetPos(m_paddle->GetX() - paddle_step);

  if (m_ball->GetX() < 0) {
    m_ball->SetPos(0, m_ball->GetY());
    m_ball->SetVel(std::fabs(m_ball->GetXVel()), m_ball->GetYVel());
  }
  if (m_ball->GetX() + text_length(font, ball_text) > field_w) {
    m_ball->SetPos(field_w - text_length(font, ball_text), m_ball->GetY());
    m_ball->SetVel(-m_ball->GetXVel(), m_ball->GetYVel());
  }
  if (m_ball->GetY() < 0) {
    m_ball->SetPos(m_ball->GetX(), 0);
    m_ball->SetVel(m_ball->GetXVel(), std::fabs(m_ball->GetYVel()));
  }
  if (m_ball->GetY() + text_height(font) > field_h) {
    m_ball->SetPos(m_ball->GetX(), field_h - text_height(font));
    m_ball->SetVel(m_ball->GetXVel(), -m_ball->GetYVel());
    m_lives--;
  }

  // Contact whenever the ball's bottom is at or below the paddle's top and
  // they overlap sideways, whatever way the ball is going; the paddle is
  // where the keys put it, before the clamp below.
  if (m_ball->GetY() + text_height(font) >= m_paddle->GetY() &&
      m_ball->GetX() + text_length(font, ball_text) > m_paddle->GetX() &&
      m_ball->GetX() < m_paddle->GetX() + text_length(font, paddle_text)) {
    m_ball->SetVel(m_ball->GetXVel(), -m_ball->GetYVel());
    m_score++;
  }

  if (m_paddle->GetX() < 0) m_paddle->SetPos(0);
  if (m_paddle->GetX() + text_length(font, paddle_text) > field_w)
    m_paddle->SetPos(field_w - text_length(font, paddle_text));

  textout_ex(m_buffer, font, ball_text, m_ball->GetX(), m_ball->GetY(), makecol(255, 0, 0), -1);
  textout_ex(m_buffer, font, paddle_text, m_paddle->GetX(), m_paddle->GetY(), makecol(0, 0, 255),
             -1);
  textout_ex(m_buffer, font, ("Score: " + NumToStr(m_score)).c_str(), 5, 5,
             makecol(255, 255, 255), -1);
  textout_ex(m_buffer, font, ("Lives: " + NumToStr(m_lives)).c_str(), 5, 20,
             makecol(255, 255, 255), -1);
  draw_sprite(screen, m_buffer, 0, 0);
  clear(m_buffer);

  if (key[KEY_ESC]) m_canExit = true;
  if (m_lives == 0) Lose();
}

void CGame::Lose() {
  clear(screen);
  // key[] is written by Allegro's keyboard handler; the loop spins until then.
  while (!key[KEY_ESC])
    textout_centre_ex(screen, font, "You Lose", centre_x, centre_y, makecol(255, 255, 255), -1);
  m_canExit = true;
}

std::string NumToStr(int n) {
  std::stringstream ss;
  ss << n;
  return ss.str();
}
