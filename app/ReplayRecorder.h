#pragma once
#include <optional>

#include "app/InputState.h"
#include "app/Replay.h"
#include "app/RoundScore.h"
#include "app/StateFingerprint.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"

namespace app {

// Records a run as it is played, from whatever host feeds it: the launch state, then each frame's
// step, input, device changes and player id. Keeps in mind the best round so far.
class ReplayRecorder : public eng::Engine::FrameObserver {
 public:
  // Takes the launch state (seed, device, language, kept preferences, player). Call once the
  // store is open and before the scene is built (SessionOptions::beforeScene).
  void Begin(eng::Engine& engine, uint64_t seed);
  // Call with the frame's input fed, right before Engine::Frame(dt).
  void BeforeFrame(eng::Engine& engine, float dt) override;
  // Call right after Engine::Frame.
  void AfterFrame(eng::Engine& engine) override;

  // The replay from launch to the end of the best round that ended (the first of equal ones),
  // claiming its score; before any round ended, the whole run so far with the current score.
  Replay BestRound() const;
  // The whole run so far, claiming the score the run shows now (see RoundScore).
  Replay WholeRun() const;
  // The run up to and with the frame now running (or the last one run), claiming `score`.
  Replay UpToNow(int64_t score) const { return Cut(frames_, score, StateBeforeLastFrame()); }
  bool begun() const { return begun_; }

 private:
  Replay Cut(int64_t frames, int64_t score, uint64_t state) const;

  Replay replay_;
  bool begun_ = false;
  int64_t frames_ = 0;  // frames recorded
  InputState input_;    // as the last frame saw it
  eng::Input shadow_;   // the input rebuilt from the events, to check them
  ReplayDevice device_;
  std::string player_;
  float dt_ = 0.0f;
  bool mismatchLogged_ = false;
  RoundScore rounds_;
  StateFingerprint fingerprint_;
  // Fingerprints as numbers: spelling them out every frame would cost more than the frame's digest.
  uint64_t stateBefore_ = 0;      // the fingerprint before the frame now (or next) running
  uint64_t lastStateBefore_ = 0;  // the fingerprint before the last frame that ran
  bool inFrame_ = false;          // between BeforeFrame and AfterFrame
  uint64_t StateBeforeLastFrame() const { return inFrame_ ? stateBefore_ : lastStateBefore_; }
  struct Best {
    int64_t frames = 0;  // to its end
    int64_t score = 0;
    uint64_t state = 0;
  };
  std::optional<Best> best_;
};

}  // namespace app
