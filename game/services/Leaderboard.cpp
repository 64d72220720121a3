#include "game/services/Leaderboard.h"

#include "engine/platform/GamesService.h"
#include "engine/scene/CloneMap.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Text.h"
#include "game/core/Globals.h"
#include "game/core/State.h"
#include "game/services/GPGSIds.h"

namespace game {

void Leaderboard::Start() {
  // The player's id goes into the round's random source: a sign-in that comes back while a round
  // runs applies from the next round, and the running one stays on the local board.
  engine().SetPlayerIdGate([] { return Globals::gameState == State::menu; });
  eng::GamesService& service = engine().device().gamesService();
  service.Activate();
  const eng::Ref<Leaderboard> self = this;
  service.Authenticate([self](bool ok) {
    if (!self) return;
    self->signedIn_ = ok;
    self->SetLabel(ok ? "Login Success" : "Login Failed");
    // The service's record was rebuilt empty: the best saved here goes onto it again.
    if (ok && Globals::scoreBest > 0 && self->engine().device().gamesService().ScoresLost()) self->SendScore();
  });
}

void Leaderboard::SendScore() {
  // Scores are 64-bit on the service; the best score is widened unchanged.
  const int64_t score = static_cast<int64_t>(Globals::scoreBest);
  const size_t index = reports_.size();
  reports_.push_back({score, GPGSIds::leaderboard_leaderboard, std::nullopt});
  const eng::Ref<Leaderboard> self = this;
  engine().device().gamesService().ReportScore(score, GPGSIds::leaderboard_leaderboard, [self, index](bool ok) {
    if (!self) return;
    if (index < self->reports_.size()) self->reports_[index].ok = ok;
    if (ok) self->SetLabel("Score Sended Success");
  });
}

void Leaderboard::ShowLeaderboard() { engine().device().gamesService().ShowLeaderboardUI(); }

int Leaderboard::GetMyScores() {
  const eng::Ref<Leaderboard> self = this;
  LoadScores([self](const std::vector<eng::LeaderboardScore>& scores) {
    if (self) self->OnScores(scores);
  });
  return 0;
}

void Leaderboard::LoadScores(std::function<void(const std::vector<eng::LeaderboardScore>&)> then) {
  const eng::Ref<Leaderboard> self = this;
  engine().device().gamesService().LoadScores(
      GPGSIds::leaderboard_leaderboard, [self, then = std::move(then)](std::vector<eng::LeaderboardScore> scores) {
        if (self) self->loaded_ = scores;
        if (then) then(scores);
      });
}

void Leaderboard::OnScores(const std::vector<eng::LeaderboardScore>& scores) {
  eng::Log& log = engine().log();
  if (scores.empty()) {
    log.Info("No scores loaded");
    return;
  }
  const std::string got = "Got " + std::to_string(scores.size()) + " scores";
  log.Info(got);
  SetLabel(got);
  std::string message = "Leaderboard:\n";
  for (const eng::LeaderboardScore& s : scores)
    message += "\t" + s.playerId + " " + s.formattedValue + " " + eng::FormatDateTime(s.date) + "\n";
  log.Info(message);
}

void Leaderboard::SetLabel(const std::string& text) {
  if (txtdebug) txtdebug->setText(text);
}

void Leaderboard::Remap(const eng::CloneMap& map) { map(txtdebug); }

}  // namespace game
