#pragma once
#include <cstdint>

namespace app {

// The score a run shows for replays: that of the last round that ended in a miss, or, before any
// did, the current round's score. Call Update after every frame.
class RoundScore {
 public:
  void Update();
  // True after the frame in which a round's miss happened.
  bool roundEndedNow() const { return endedNow_; }
  int64_t score() const { return ended_ > 0 ? lastScore_ : current_; }
  int roundsEnded() const { return ended_; }

 private:
  bool inRound_ = false;
  bool endedNow_ = false;
  int ended_ = 0;
  int64_t lastScore_ = 0;
  int64_t current_ = 0;  // the round score after the last frame
};

}  // namespace app
