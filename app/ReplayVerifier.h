#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace app {

struct ReplayLimits {
  int64_t maxFrames = 2 * 60 * 60 * 60;  // two hours at 60 frames a second
  double maxSeconds = 30.0;              // wall-clock cap on one playback
};

struct ReplayCheck {
  bool readable = false;     // the bytes parsed as a replay of this game version and content
  std::string player;        // the player id the replay is bound to ("" before the first sign-in)
  int64_t claimedScore = 0;  // the score the replay says it reaches
  int64_t score = 0;         // the score the playback reached
  int64_t frames = 0;        // frames played
  // The StateFingerprint the playback had before its last frame, as Replay::state is recorded.
  std::string state;
  std::string reason;  // empty when readable and score == claimedScore; else why not
  // The player id the replayed round ran under: the replay's last player change, else `player`.
  std::string roundPlayer;
};

// Plays the replay headlessly in this process (no window, GPU, sound device, or file touched:
// an in-memory preferences store) and reports what it reached.
// The game keeps its registry in process-wide fields, so playbacks cannot overlap: calls from
// several threads are safe but run one after another (take more processes to verify in parallel).
ReplayCheck VerifyReplay(std::string_view replayBytes, const ReplayLimits& limits = {});

}  // namespace app
