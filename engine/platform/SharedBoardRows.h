#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/platform/GamesServiceClient.h"
#include "engine/platform/ScoresOutbox.h"

namespace eng {

// The shared board as the leaderboard screen shows it, the same on every client: the service's
// rows, then the best of the player's reports on `leaderboard` still waiting or being verified
// (`waiting`), when it beats the player's listed row; cut to `maxRows`, the player's own rows kept
// and the lowest others making room.
void AddWaitingReport(std::vector<LeaderboardScore>& rows, const std::vector<ScoresOutbox::Item>& waiting,
                      const std::string& leaderboard, const std::string& playerName, size_t maxRows);

}  // namespace eng
