#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/platform/ScoresOutbox.h"
#include "engine/scene/Log.h"

namespace eng {

// What a client of the score service needs to queue the report of a round.
struct RoundReport {
  std::string leaderboard;
  int64_t score = 0;
  std::string player;                            // the signed-in player
  std::function<std::string()> roundPlayer;      // the id the round ran under; unset: the player's
  std::function<std::string(int64_t)> replayOf;  // the round's replay claiming `score`
  int64_t now = 0;
};

// Puts the report in the outbox, the same on every client: only a round played under the signed-in
// player (its replay is bound to that id) that has a replay to send. False, with a line in the log
// when it is worth one, when the score stays on the local board only.
bool QueueRoundReport(ScoresOutbox& outbox, const RoundReport& report, Log& log);

}  // namespace eng
