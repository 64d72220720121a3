#include "app/Autoplayer.h"

#include <algorithm>
#include <cmath>

#include "app/ScriptPlayer.h"
#include "engine/render/Camera.h"
#include "game/core/Globals.h"
#include "game/core/State.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/Platform.h"
#include "game/gameplay/Player.h"
#include "game/ui/GameMenu.h"

namespace app {

using game::Globals;
using game::State;

Autoplayer::Autoplayer(AutoplayMode mode, int roundLength, uint64_t seed)
    : mode_(mode), roundLength_(roundLength), random_(seed ^ 0x9e3779b97f4a7c15ULL) {}

void Autoplayer::PressAt(eng::Engine& engine, const eng::Vec2& position) {
  engine.input().PointerDown(position);
  releasePending_ = true;
  releaseAt_ = position;
}

void Autoplayer::Tap(eng::Engine& engine) { PressAt(engine, ScreenCentre(engine)); }

// Replays the engine's own arithmetic for the frames up to the landing: the clock (double sums of
// float steps), the jump's progress k, the camera's horizontal ease (it moves the slide), and the
// slide itself through the platform's own prediction. The block updates before the platforms
// (it is older), so the landing sees the platform where the frame before left it.
float Autoplayer::PredictedOffset(eng::Engine& engine, int delay) const {
  game::Player& player = *Globals::player;
  game::Platform& platform = *player.nextPlatform;
  const eng::Time& time = engine.time();
  const float step = time.deltaTime() > 0.0f ? time.deltaTime() : time.unscaledDeltaTime() * time.timeScale();
  const float blockX = player.transform().position().x;
  eng::Transform& cameraTransform = Globals::cc->cam->transform();
  float cameraX = cameraTransform.position().x;

  double clock = time.timeExact();
  // Frames before the tap: the camera keeps easing, the clock runs.
  for (int i = 0; i < delay; ++i) {
    clock += static_cast<double>(step);
    cameraX = eng::Lerp(cameraX, blockX, step * 3.0f);
  }
  clock += static_cast<double>(step);  // the tap frame
  const float jumpTimer = static_cast<float>(clock);
  float cameraBeforeLanding = cameraX;  // camera x as the platform saw it in the frame before landing
  float clockBeforeLanding = jumpTimer;
  // A jump lasts 1 / kJumpRate seconds: as many frames as that takes at this step, and a few more.
  const int jumpFrames = static_cast<int>(std::ceil(1.0f / (game::Player::kJumpRate * step))) + 4;
  for (int n = 1; n < jumpFrames; ++n) {
    const float previousClock = static_cast<float>(clock);
    const float cameraAtPrevious = cameraX;
    cameraX = eng::Lerp(cameraX, blockX, step * 3.0f);  // late step of the previous frame
    clock += static_cast<double>(step);
    const float k = (static_cast<float>(clock) - jumpTimer) * game::Player::kJumpRate;
    if (k >= 1.0f) {
      clockBeforeLanding = previousClock;
      cameraBeforeLanding = cameraAtPrevious;
      break;
    }
  }
  const float now = cameraTransform.position().x;
  // The slide position carries the camera's x of its own frame.
  const float platformX = platform.PositionAt(clockBeforeLanding) - now + cameraBeforeLanding;
  return blockX - platformX;
}

void Autoplayer::Apply(eng::Engine& engine) {
  eng::Input& input = engine.input();
  if (releasePending_) {
    input.PointerUp(releaseAt_);
    releasePending_ = false;
    return;  // one press at a time
  }
  if (cooldown_ > 0) {
    --cooldown_;
    return;
  }
  game::GameMenu* menu = Globals::menu.Get();
  if (!menu || !Globals::player) return;
  const int state = Globals::gameState;

  auto isActive = [](const eng::Ref<eng::GameObject>& o) { return o && o->activeSelf(); };
  if (isActive(menu->scr_exit) || isActive(menu->scr_rateThisLabel)) {
    input.PressKey(eng::Key::Escape);  // the key goes up at the next BeginFrame's hold reset
    input.ReleaseKey(eng::Key::Escape);
    cooldown_ = 2;
    return;
  }
  if (state == State::menu) {
    landingsThisRound_ = 0;
    lastScore_ = 0;
    eng::Vec2 centre;
    if (isActive(menu->scr_main) && menu->btn_play && UiObjectCentre(engine, menu->btn_play->Path(), centre)) {
      PressAt(engine, centre);
      cooldown_ = 10;
    }
    return;
  }
  if (state != State::game) return;

  game::Player& player = *Globals::player;
  if (Globals::scoreLevel != lastScore_) {
    ++landingsThisRound_;
    lastScore_ = Globals::scoreLevel;
  }
  if (player.jumpFlag || !player.nextPlatform || !player.nextPlatform->isMoving) return;

  if (mode_ == AutoplayMode::Random) {
    if (random_.Value() < 0.03f) Tap(engine);
    return;
  }
  const float width = game::Player::GetScale(player.transform());
  const bool endRound = landingsThisRound_ >= roundLength_;
  if (endRound) {
    // Miss on purpose: wait until the platform will be well clear of the block.
    const float clear = width + 0.05f;
    if (std::fabs(PredictedOffset(engine, 0)) > clear) {
      Tap(engine);
    } else if (const int lookahead = CoarseLookahead(engine, 0.02f); lookahead > 0) {
      // Long steps may never show it clear: take the farthest moment of a whole back-and-forth.
      if (BestDelay(engine, lookahead, [&](float offset) { return -std::fabs(offset); }) == 0) Tap(engine);
    }
    return;
  }
  const float target = mode_ == AutoplayMode::Good ? std::fmin(0.12f, width * 0.25f) : 0.0f;
  const float tolerance = mode_ == AutoplayMode::Good ? 0.03f : 0.02f;
  const int lookahead = CoarseLookahead(engine, tolerance);
  if (lookahead > 0) {
    // Steps so long that a pass of the platform can skip the window: tap at the best moment of a
    // whole back-and-forth instead of waiting for one that may never come.
    if (BestDelay(engine, lookahead, [&](float offset) { return std::fabs(std::fabs(offset) - target); }) == 0)
      Tap(engine);
    return;
  }
  const float now = std::fabs(std::fabs(PredictedOffset(engine, 0)) - target);
  const float next = std::fabs(std::fabs(PredictedOffset(engine, 1)) - target);
  if (now <= next && now < tolerance) Tap(engine);
}

int Autoplayer::CoarseLookahead(eng::Engine& engine, float tolerance) const {
  const game::Platform& platform = *Globals::player->nextPlatform;
  const eng::Time& time = engine.time();
  const float step = time.deltaTime() > 0.0f ? time.deltaTime() : time.unscaledDeltaTime() * time.timeScale();
  const float travelPerFrame = platform.speed * step;
  // Below twice the tolerance every pass puts some tap within it.
  if (!(travelPerFrame > 2.0f * tolerance) || !Globals::cc) return 0;
  const float period = 4.0f * (Globals::cc->worldWidth * 0.5f + 0.5f);  // there and back, in world units
  return std::min(kMaxLookahead, static_cast<int>(std::ceil(period / travelPerFrame)) + 1);
}

template <class Score>
int Autoplayer::BestDelay(eng::Engine& engine, int frames, Score score) const {
  int best = 0;
  float bestScore = score(PredictedOffset(engine, 0));
  for (int delay = 1; delay <= frames; ++delay) {
    const float s = score(PredictedOffset(engine, delay));
    if (s < bestScore) {
      bestScore = s;
      best = delay;
    }
  }
  return best;
}

}  // namespace app
