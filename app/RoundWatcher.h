#pragma once
#include <string>

namespace app {

// The result of one round, read when the round's miss happened.
struct RoundResult {
  int number = 0;
  int score = 0;
  int best = 0;
  int total = 0;
  std::string Line() const;
};

// Follows the game state from frame to frame and tells when a round has ended: once the game is
// back in the menu after a round was played.
class RoundWatcher {
 public:
  // Call after every frame. True in the frame in which a round ended; `result` then holds it.
  bool Update(RoundResult& result);
  int roundsEnded() const { return ended_; }

 private:
  bool inRound_ = false;
  bool sawMiss_ = false;
  RoundResult pending_;
  int ended_ = 0;
};

}  // namespace app
