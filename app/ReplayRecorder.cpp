/*
 * Builds a replay by comparing each frame's step, device, player id and input with the previous
 * frame's and storing the differences as events. Begin comes first, then BeforeFrame and
 * AfterFrame around each frame; before Begin, both do nothing. Finished replays are copies of the
 * one growing record, cut at a frame count.
 */
#include "app/ReplayRecorder.h"
#include "app/FloatBits.h"

#include <bit>
#include <cstdint>

#include "app/ContentDigest.h"
#include "engine/scene/Engine.h"
#include "engine/store/PreferencesStore.h"

namespace app {

void ReplayRecorder::Begin(eng::Engine& engine, uint64_t seed) {
  replay_ = Replay{};
  replay_.version = ReplayGameVersion();
  replay_.content = ContentDigest();
  replay_.seed = seed;
  replay_.language = engine.device().language;
  replay_.player = engine.playerId();
  replay_.device = ReplayDevice::Of(engine.device());
  if (eng::PreferencesStore* prefs = engine.prefs())
    for (eng::PrefEntry& p : prefs->All())
      if (ReplayKeepsPref(p.key)) replay_.prefs.push_back(std::move(p));
  device_ = replay_.device;
  player_ = replay_.player;
  // Starts from the shadow's untouched input, not the engine's, so keys already held at launch
  // show as changes in frame 0.
  input_ = InputState::Of(shadow_);
  stateBefore_ = lastStateBefore_ = fingerprint_.value();
  begun_ = true;
}

void ReplayRecorder::BeforeFrame(eng::Engine& engine, float dt) {
  if (!begun_) return;
  const int64_t frame = frames_;
  auto add = [&](ReplayEvent e) {
    e.frame = frame;
    replay_.events.push_back(std::move(e));
  };
  // The first step belongs in the header; later ones become events only when their bits differ.
  if (frame == 0) {
    replay_.dt = dt;
  } else if (FloatBits(dt) != FloatBits(dt_)) {
    ReplayEvent e;
    e.op = ReplayOp::FrameStep;
    e.dt = dt;
    add(e);
  }
  dt_ = dt;
  const ReplayDevice device = ReplayDevice::Of(engine.device());
  if (!(device == device_)) {
    ReplayEvent e;
    e.op = ReplayOp::DeviceChange;
    e.device = device;
    add(e);
    device_ = device;
  }
  if (engine.playerId() != player_) {
    ReplayEvent e;
    e.op = ReplayOp::Player;
    e.text = engine.playerId();
    add(e);
    player_ = engine.playerId();
  }
  const InputState now = InputState::Of(engine.input());
  const std::vector<ReplayEvent> changes = InputState::Changes(input_, now, frame);
  // The derived events go through a second input, which must end up equal to the real one. A
  // mismatch is logged once and recording goes on.
  shadow_.BeginFrame();
  ApplyInputEvents(shadow_, changes);
  replay_.events.insert(replay_.events.end(), changes.begin(), changes.end());
  if (!(InputState::Of(shadow_) == now) && !mismatchLogged_) {
    mismatchLogged_ = true;
    engine.log().Warning("Replay: the input of frame " + std::to_string(frame) +
                         " cannot be rebuilt from input calls; the replay may play differently");
  }
  input_ = now;
  ++frames_;
  inFrame_ = true;
}

void ReplayRecorder::AfterFrame(eng::Engine& engine) {
  if (!begun_) return;
  rounds_.Update();
  // frames_ already counts this frame, and stateBefore_ is still the fingerprint from before it,
  // so this must precede the update below.
  if (rounds_.roundEndedNow() && (!best_ || rounds_.score() > best_->score))
    best_ = Best{frames_, rounds_.score(), stateBefore_};
  fingerprint_.Update(engine);
  lastStateBefore_ = stateBefore_;
  stateBefore_ = fingerprint_.value();
  inFrame_ = false;
}

Replay ReplayRecorder::Cut(int64_t frames, int64_t score, uint64_t state) const {
  Replay r = replay_;
  r.frames = frames;
  r.claimedScore = score;
  r.state = StateFingerprint::Hex(state);
  // The count is exclusive: a cut at 100 keeps events of frame 99 and drops those of frame 100.
  std::erase_if(r.events, [&](const ReplayEvent& e) { return e.frame >= frames; });
  return r;
}

Replay ReplayRecorder::BestRound() const {
  if (best_) return Cut(best_->frames, best_->score, best_->state);
  return WholeRun();
}

Replay ReplayRecorder::WholeRun() const { return Cut(frames_, rounds_.score(), StateBeforeLastFrame()); }

}  // namespace app
