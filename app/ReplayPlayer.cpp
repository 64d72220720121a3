/*
 * Turns a replay into session options, then into calls on an engine: a cursor runs forward through
 * the ordered events, and a frame step holds until the next one replaces it.
 */
#include "app/ReplayPlayer.h"

#include "app/InputState.h"
#include "engine/scene/Engine.h"

namespace app {

SessionOptions ReplaySessionOptions(const Replay& replay) {
  SessionOptions so;
  so.seed = replay.seed;
  so.width = replay.device.screenWidth;
  so.height = replay.device.screenHeight;
  so.dpi = replay.device.dpi;
  so.language = replay.language;
  so.prefsPath.clear();
  so.initialPrefs = replay.prefs;
  // Device and player are captured by value, so the call does not depend on the replay still
  // existing.
  so.configure = [device = replay.device, player = replay.player](eng::Engine& engine) {
    device.ApplyTo(engine.device());
    engine.SetPlayerId(player);
  };
  return so;
}

float ReplayPlayer::ApplyEvents(eng::Engine& engine, int64_t frame) {
  const std::vector<ReplayEvent>& events = replay_.events;
  while (next_ < events.size() && events[next_].frame < frame) ++next_;
  if (next_ == events.size() || events[next_].frame != frame) return dt_;
  input_.clear();
  for (; next_ < events.size() && events[next_].frame == frame; ++next_) {
    const ReplayEvent& e = events[next_];
    switch (e.op) {
      case ReplayOp::FrameStep: dt_ = e.dt; break;
      case ReplayOp::DeviceChange: e.device.ApplyTo(engine.device()); break;
      case ReplayOp::Player: engine.SetPlayerIdAtNextFrame(e.text); break;
      default: input_.push_back(e); break;
    }
  }
  // Input events are gathered first and handed over together, in their recorded order, after the
  // frame's other changes are made.
  if (!input_.empty()) ApplyInputEvents(engine.input(), input_);
  return dt_;
}

}  // namespace app
