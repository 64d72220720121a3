#pragma once
#include <cstdint>

#include "app/Options.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Random.h"

namespace app {

// A built-in player that presses through the same input path as a person: it starts rounds with
// the play button, answers prompts with Escape, and taps to jump.
//   perfect: taps so that every landing is perfect;
//   good:    lands partly, a little off centre;
//   random:  taps at random moments.
// Perfect and good players end each round on purpose after `roundLength` landings.
class Autoplayer {
 public:
  Autoplayer(AutoplayMode mode, int roundLength, uint64_t seed);

  // Decides this frame's input; call after Input::BeginFrame and before Engine::Frame.
  void Apply(eng::Engine& engine);

 private:
  // Block x minus the platform's x at the landing of a jump tapped `delay` frames from now.
  float PredictedOffset(eng::Engine& engine, int delay) const;
  // Frames of one back-and-forth of the next platform when a frame step moves it more than twice
  // `tolerance` (so a pass may skip every good moment); 0 for finer steps.
  int CoarseLookahead(eng::Engine& engine, float tolerance) const;
  // The delay in [0, frames] whose predicted landing offset has the lowest score (earliest on ties).
  template <class Score>
  int BestDelay(eng::Engine& engine, int frames, Score score) const;
  static constexpr int kMaxLookahead = 400;
  void PressAt(eng::Engine& engine, const eng::Vec2& position);
  void Tap(eng::Engine& engine);

  AutoplayMode mode_;
  int roundLength_;
  eng::Random random_;  // its own source, so the game's random sequence does not depend on the player
  bool releasePending_ = false;
  eng::Vec2 releaseAt_{0.0f};
  int landingsThisRound_ = 0;
  int lastScore_ = 0;
  int cooldown_ = 0;  // frames to wait before the next press
};

}  // namespace app
