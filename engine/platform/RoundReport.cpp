#include "engine/platform/RoundReport.h"

namespace eng {

bool QueueRoundReport(ScoresOutbox& outbox, const RoundReport& report, Log& log) {
  // A replay is bound to the id its round ran under: one begun before the sign-in came back would
  // be turned away as another player's.
  if (report.roundPlayer && report.roundPlayer() != report.player) {
    log.Info("Score service: the round was played before this sign-in; its score stays on this machine");
    return false;
  }
  const std::string replay = report.replayOf ? report.replayOf(report.score) : std::string();
  if (replay.empty()) return false;
  if (!outbox.Add(report.leaderboard, report.score, replay, report.now, report.player)) {
    log.Warning("Score service: the report could not be queued; it stays on this machine");
    return false;
  }
  return true;
}

}  // namespace eng
