#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// The local board's two tables (each player's best per leaderboard, and the replay of that best)
// kept in plain memory, answering as DesktopGamesService's SQLite statements do. For a board that
// no file keeps and nobody sees: a verification need not open a database for it.
class MemoryScoresTable {
 public:
  struct Row {
    std::string player;
    int64_t score = 0;
    int64_t date = 0;  // seconds since 1970
  };

  // Adds the player's row, or raises it when `score` beats the kept one (score and date both);
  // true when a row was added or changed.
  bool Upsert(const std::string& leaderboard, const std::string& player, int64_t score, int64_t date);
  // The leaderboard's rows best first (then the earlier date, then the player's name in byte
  // order), at most `limit`.
  std::vector<Row> Top(const std::string& leaderboard, int64_t limit) const;
  void KeepReplay(const std::string& leaderboard, const std::string& player, std::string replay);
  // The kept replay; empty when there is none.
  std::string Replay(const std::string& leaderboard, const std::string& player) const;

 private:
  using Key = std::pair<std::string, std::string>;  // leaderboard, player
  struct Best {
    int64_t score = 0;
    int64_t date = 0;
  };
  std::map<Key, Best> scores_;
  std::map<Key, std::string> replays_;
};

}  // namespace eng
