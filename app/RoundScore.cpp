/*
 * Polls the global game state and latches the score on the first gameOver after play, so lingering
 * gameOver frames count once.
 */
#include "app/RoundScore.h"

#include "game/core/Globals.h"
#include "game/core/State.h"

namespace app {

void RoundScore::Update() {
  using game::Globals;
  using game::State;
  endedNow_ = false;
  current_ = Globals::scoreLevel;
  if (Globals::gameState == State::game) inRound_ = true;
  if (Globals::gameState == State::gameOver && inRound_) {
    inRound_ = false;
    endedNow_ = true;
    ++ended_;
    lastScore_ = Globals::scoreLevel;
  }
}

}  // namespace app
