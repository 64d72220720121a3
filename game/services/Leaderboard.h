#pragma once
#include <cstdint>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace eng {
class Text;
}

namespace game {

// The games-service leaderboard. On the desktop there is no games service: sign-in reports a
// failure to the diagnostic label and scores are kept locally only.
class Leaderboard : public eng::Behaviour<Leaderboard> {
 public:
  // Diagnostic label for the sign-in and report results; may be unset.
  eng::Ref<eng::Text> txtdebug;
  // The leaderboard's identifier on the games service.
  std::string leaderboardId;

  // Reports Globals::scoreBest.
  void SendScore();
  // Opens the service's leaderboard screen (nothing on the desktop).
  void ShowLeaderboard();
  // Asks for the leaderboard's scores; returns 0 at once (nothing arrives on the desktop).
  int GetMyScores();

  // The last score reported, or -1 when none was.
  int64_t lastReportedScore() const { return lastReported_; }
  int reportCount() const { return reports_; }
  bool signedIn() const { return signedIn_; }

 protected:
  void Start() override;
  void Remap(const eng::CloneMap& map) override;

 private:
  int64_t lastReported_ = -1;
  int reports_ = 0;
  bool signedIn_ = false;
};

}  // namespace game
