#pragma once
#include <chrono>
#include <memory>

#include "app/GameSession.h"
#include "app/Replay.h"
#include "app/ReplayPlayer.h"
#include "app/RoundScore.h"

namespace app {

class WindowHost;

// Plays a replay in the window with a "REPLAY" mark over the view. The game of the replay runs
// in a session of its own on an in-memory store, so nothing of the player's is read or saved
// while it plays; the window's own input only ends it (Escape, a controller's Back or B, or
// closing the window). The game's registry is process-wide, so the live session must be gone
// while a viewer lives (the runner puts it away and builds it anew afterwards).
class ReplayViewer {
 public:
  ReplayViewer(Replay replay, WindowHost& window);
  ~ReplayViewer();

  // Runs one frame of the replay (after its end the last frame stays a few seconds). False once
  // the viewer is over.
  bool Step();
  // The window was closed while watching: the host should end too.
  bool closeRequested() const { return closeRequested_; }
  // The score the playback has reached so far (see RoundScore).
  int64_t score() const { return rounds_.score(); }
  const Replay& replay() const { return replay_; }
  eng::Engine& engine() { return session_->engine(); }

  // How long the last frame stays once the replay has ended.
  static constexpr double kHoldSeconds = 3.0;

 private:
  Replay replay_;
  WindowHost& window_;
  std::unique_ptr<GameSession> session_;
  ReplayPlayer player_;
  RoundScore rounds_;
  int64_t frame_ = 0;
  bool closeRequested_ = false;
  std::chrono::steady_clock::time_point endedAt_;
};

}  // namespace app
