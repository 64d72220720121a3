#pragma once
#include <cstdint>

#include "app/GameSession.h"
#include "app/Replay.h"

namespace eng {
class Engine;
}

namespace app {

// Session options that start the game as the replay's run started: its seed, device, language
// and preferences, in a fresh in-memory store (nothing of the player's is read or written).
SessionOptions ReplaySessionOptions(const Replay& replay);

// Feeds a replay into an engine, frame by frame, in place of a host's events.
class ReplayPlayer {
 public:
  // The replay must outlive the player.
  explicit ReplayPlayer(const Replay& replay) : replay_(replay), dt_(replay.dt) {}

  // Applies the frame's events (call after Input::BeginFrame, before Engine::Frame) and returns
  // the frame's step. Frames must come in order from 0.
  float Apply(eng::Engine& engine, int64_t frame) {
    // Most frames have no event: no call.
    if (next_ == replay_.events.size() || replay_.events[next_].frame > frame) return dt_;
    return ApplyEvents(engine, frame);
  }
  // True once every frame of the replay has been played.
  bool Done(int64_t frame) const { return frame >= replay_.frames; }

 private:
  float ApplyEvents(eng::Engine& engine, int64_t frame);

  const Replay& replay_;
  size_t next_ = 0;
  std::vector<ReplayEvent> input_;  // this frame's input events
  float dt_;
};

}  // namespace app
