/*
 * Keeps scores and replays in two ordered maps under the same leaderboard-and-player key, written
 * independently: a refused score leaves the old replay alone, and keeping a replay checks for no
 * score row.
 */
#include "engine/platform/MemoryScoresTable.h"

#include <algorithm>

namespace eng {

bool MemoryScoresTable::Upsert(const std::string& leaderboard, const std::string& player, int64_t score, int64_t date) {
  const auto [it, added] = scores_.try_emplace({leaderboard, player}, Best{score, date});
  if (added) return true;
  // An equal score is refused too, so the kept date stays that of the earlier report.
  if (score <= it->second.score) return false;
  it->second = Best{score, date};
  return true;
}

std::vector<MemoryScoresTable::Row> MemoryScoresTable::Top(const std::string& leaderboard, int64_t limit) const {
  std::vector<Row> rows;
  // Keys sort by leaderboard first and an empty player sorts before any other, so the scan starts
  // at this leaderboard's first row and stops at the next leaderboard.
  for (auto it = scores_.lower_bound({leaderboard, std::string()});
       it != scores_.end() && it->first.first == leaderboard; ++it)
    rows.push_back({it->first.second, it->second.score, it->second.date});
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.date != b.date) return a.date < b.date;
    return a.player < b.player;
  });
  // SQLite reads a negative limit as none.
  if (limit >= 0 && rows.size() > static_cast<size_t>(limit)) rows.resize(static_cast<size_t>(limit));
  return rows;
}

void MemoryScoresTable::KeepReplay(const std::string& leaderboard, const std::string& player, std::string replay) {
  replays_[{leaderboard, player}] = std::move(replay);
}

std::string MemoryScoresTable::Replay(const std::string& leaderboard, const std::string& player) const {
  const auto it = replays_.find({leaderboard, player});
  return it == replays_.end() ? std::string() : it->second;
}

}  // namespace eng
