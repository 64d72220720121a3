#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/SqliteStatement.h"

struct sqlite3;

namespace eng {

// Reports for the score service that are not delivered yet, and runs the service took but has not
// verified yet, in a table of the local scores database: they survive the game closing. One
// connection per thread; each call is one statement, on disk when it returns.
class ScoresOutbox {
 public:
  struct Item {
    int64_t id = 0;
    std::string leaderboard;
    int64_t score = 0;
    std::string replay;  // the replay file's bytes
    int attempts = 0;    // failed deliveries so far
    std::string run;     // the service's run id once it took the report; empty before
    std::string player;  // the player id the round ran under (its replay is bound to it); empty: unknown
  };

  ScoresOutbox() = default;
  ~ScoresOutbox();
  ScoresOutbox(const ScoresOutbox&) = delete;
  ScoresOutbox& operator=(const ScoresOutbox&) = delete;

  // Opens (and makes) the table in the SQLite file at path (or a "file:" URI); false when it
  // cannot be used.
  bool Open(const std::string& path);
  bool IsOpen() const { return db_ != nullptr; }

  // Queues a report of a round played under `player` (empty: not known); false when it could not
  // be stored.
  bool Add(const std::string& leaderboard, int64_t score, const std::string& replay, int64_t now,
           const std::string& player = "");
  // The oldest undelivered report whose next try is due at `now` (seconds since 1970).
  std::optional<Item> NextDue(int64_t now);
  // The earliest next try of any undelivered report, if there is one.
  std::optional<int64_t> NextTry();
  // The service took the report as `run`: it is kept until the run is decided.
  void Delivered(int64_t id, const std::string& run);
  // Delivery failed for now: try again at `due`.
  void Postpone(int64_t id, int64_t due);
  // Done with the report: delivered and decided, or refused for good.
  void Remove(int64_t id);
  // Every report, delivered or not, oldest first (replay bytes left out).
  std::vector<Item> All();
  // Removes the reports of rounds played under another player id than `player` (those of an
  // unknown one stay); how many went.
  int RemoveOtherPlayers(const std::string& player);

 private:
  void Close();
  bool AddPlayerColumn();
  sqlite3* db_ = nullptr;
  SqliteStatement add_, due_, nextTry_, delivered_, postpone_, remove_, all_, removeOthers_;
};

}  // namespace eng
