/*
 * Latches a round's scores at its first gameOver frame and hands them out only when the menu state
 * returns, leaving `result` untouched until then.
 */
#include "app/RoundWatcher.h"

#include "game/core/Globals.h"
#include "game/core/State.h"

namespace app {

std::string RoundResult::Line() const {
  return "round " + std::to_string(number) + ": score " + std::to_string(score) + ", best " + std::to_string(best) +
         ", total " + std::to_string(total);
}

bool RoundWatcher::Update(RoundResult& result) {
  using game::Globals;
  using game::State;
  const int state = Globals::gameState;
  if (state == State::game) inRound_ = true;
  if (state == State::gameOver && inRound_ && !sawMiss_) {
    sawMiss_ = true;
    pending_ = {ended_ + 1, Globals::scoreLevel, Globals::scoreBest, Globals::scoreTotal};
  }
  // A menu reached without a miss reports nothing and leaves inRound_ as it was.
  if (state == State::menu && sawMiss_) {
    inRound_ = false;
    sawMiss_ = false;
    ++ended_;
    result = pending_;
    return true;
  }
  return false;
}

}  // namespace app
