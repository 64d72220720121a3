#pragma once
#include <string>

#include "game/core/GameSettings.h"

namespace game {

// The identifiers of the game on the games service. Their values are settings (settings.json),
// read through these names wherever the service is called.
class GPGSIds {
 public:
  // The game's one leaderboard (the best round score).
  static inline const std::string& leaderboard_leaderboard = GameSettings::current.leaderboardId;
};

}  // namespace game
