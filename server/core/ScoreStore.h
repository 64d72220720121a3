#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Db.h"

namespace scores {

struct NewPlayer {
  std::string player;  // the id, decimal text: the game mixes it into each round's seed
  std::string token;   // shown once; the database keeps only its hash
};

struct Submission {
  std::string run;
  std::string status;
  bool created = false;  // false: the same player, board, replay and claim were sent before
};

struct RunInfo {
  std::string run, player, leaderboard, status, reason, submitted;
  int64_t claimed = 0;
  std::optional<int64_t> score;  // what the replay reached, once verified or rejected
};

struct BoardRow {
  int64_t rank = 0;
  std::string player, name, date, run;
  int64_t score = 0;
};

// The service's statements over one connection. Every value is a bound parameter.
class ScoreStore {
 public:
  explicit ScoreStore(DbConnection& db) : db_(db) {}

  NewPlayer AddPlayer(const std::string& name);
  // The name the boards show for the player from now on.
  void RenamePlayer(const std::string& player, const std::string& name);
  // The player whose token this is; nullopt when none.
  std::optional<std::string> PlayerForToken(const std::string& token);
  Submission Submit(const std::string& player, const std::string& leaderboard, int64_t claim,
                    const std::string& replay);
  std::optional<RunInfo> Run(int64_t run);
  std::optional<std::string> Replay(int64_t run);
  // Verified runs only, each player's best, best first; ties go to the earlier run.
  std::vector<BoardRow> Top(const std::string& leaderboard, int limit);
  // The player's row with up to `span` rows on each side; empty when the player has no ranked run.
  std::vector<BoardRow> Around(const std::string& leaderboard, int64_t player, int span);

  // Gauges for /metrics: jobs waiting or leased, and decided runs by outcome.
  struct Counts {
    int64_t queued = 0, verified = 0, rejected = 0;
  };
  Counts CountRuns();

 private:
  DbConnection& db_;
};

}  // namespace scores
