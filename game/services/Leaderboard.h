#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/GamesServiceClient.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace eng {
class Text;
}

namespace game {

// The games-service leaderboard: signs the player in before the first frame, reports a new best
// score, opens the service's leaderboard screen and loads the scores for diagnostics. Answers come
// between frames (the engine's games service hands them over); they only ever write the diagnostic
// label or the log, so a failing, slow or silent service changes nothing in the game.
class Leaderboard : public eng::Behaviour<Leaderboard> {
 public:
  // Diagnostic label for the sign-in and report results; may be unset.
  eng::Ref<eng::Text> txtdebug;

  // Reports Globals::scoreBest (already saved locally). Not retried; fails while signed out.
  void SendScore();
  // Opens the service's leaderboard screen.
  void ShowLeaderboard();
  // Asks for the leaderboard's scores and returns 0 at once; they are logged when they arrive.
  int GetMyScores();
  // Asks for the leaderboard's scores for another part of the game (the leaderboard screen);
  // `then` gets them between frames. Every load is recorded in loaded(), whoever asked.
  void LoadScores(std::function<void(const std::vector<eng::LeaderboardScore>&)> then);

  // What was asked and answered, for the state dump and tests; the game reads none of it.
  struct Report {
    int64_t score = 0;
    std::string leaderboard;
    std::optional<bool> ok;  // empty until the service answers
  };
  bool signedIn() const { return signedIn_; }
  const std::vector<Report>& reports() const { return reports_; }
  // The scores of the last load that was answered.
  const std::vector<eng::LeaderboardScore>& loaded() const { return loaded_; }

 protected:
  void Start() override;
  void Remap(const eng::CloneMap& map) override;

 private:
  void OnScores(const std::vector<eng::LeaderboardScore>& scores);
  void SetLabel(const std::string& text);

  bool signedIn_ = false;
  std::vector<Report> reports_;
  std::vector<eng::LeaderboardScore> loaded_;
};

}  // namespace game
