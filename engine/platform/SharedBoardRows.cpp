/*
 * Merges at most one waiting score of the player into a leaderboard's rows: it finds the player's
 * best listed value, appends the highest waiting report above it, then trims the list from its
 * end.
 */
#include "engine/platform/SharedBoardRows.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>

namespace eng {

void AddWaitingReport(std::vector<LeaderboardScore>& rows, const std::vector<ScoresOutbox::Item>& waiting,
                      const std::string& leaderboard, const std::string& playerName, size_t maxRows) {
  // Below zero, so a waiting score of 0 still counts when the player has no row.
  int64_t bestShown = -1;
  for (const LeaderboardScore& s : rows)
    if (s.isLocalPlayer) bestShown = std::max(bestShown, s.value);
  std::optional<LeaderboardScore> pending;
  for (const ScoresOutbox::Item& item : waiting) {
    if (item.leaderboard != leaderboard) continue;
    if (item.score <= bestShown || (pending && pending->value >= item.score)) continue;
    LeaderboardScore s;
    s.playerId = playerName;
    s.value = item.score;
    s.formattedValue = std::to_string(item.score);
    s.date = std::chrono::system_clock::now();
    s.isLocalPlayer = true;
    s.pending = true;
    s.run = item.run;
    pending = std::move(s);
  }
  if (pending) rows.push_back(std::move(*pending));
  while (rows.size() > maxRows) {
    auto other = std::find_if(rows.rbegin(), rows.rend(), [](const auto& s) { return !s.isLocalPlayer; });
    // Only the player's own rows are left, so the list may stay longer than maxRows.
    if (other == rows.rend()) break;
    rows.erase(std::next(other).base());
  }
}

}  // namespace eng
