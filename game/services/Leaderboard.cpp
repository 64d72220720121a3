#include "game/services/Leaderboard.h"

#include "engine/scene/CloneMap.h"
#include "engine/ui/Text.h"
#include "game/core/Globals.h"

namespace game {

// The desktop build has no games service: sign-in fails quietly and reports stay on this machine.
void Leaderboard::Start() {
  signedIn_ = false;
  if (txtdebug) txtdebug->setText("Login Failed");
}

void Leaderboard::SendScore() {
  // Scores are 64-bit on the service; the best score is widened unchanged.
  lastReported_ = static_cast<int64_t>(Globals::scoreBest);
  ++reports_;
}

void Leaderboard::ShowLeaderboard() {}

int Leaderboard::GetMyScores() { return 0; }

void Leaderboard::Remap(const eng::CloneMap& map) { map(txtdebug); }

}  // namespace game
