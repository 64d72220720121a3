/*
 * Stores score reports as rows of one SQLite table and works on them with statements prepared once
 * at opening. A row whose run is null is still to be sent and is handed out once its due time has
 * come. The caller then postpones it, removes it, or marks it with a run id, which ends the
 * sending but keeps the row listed. Until Open has succeeded, the other calls do nothing or return
 * an empty result, zero or false.
 */
#include "engine/platform/ScoresOutbox.h"

#include <sqlite3.h>

namespace eng {

namespace {

// SQLite gives a new row an id one above the largest present, so id order is queuing order.
// Without AUTOINCREMENT, the id of a removed last row can be given out again.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS score_outbox (id INTEGER PRIMARY KEY, leaderboard TEXT NOT NULL,"
    " score INTEGER NOT NULL, replay BLOB NOT NULL, attempts INTEGER NOT NULL DEFAULT 0,"
    " due INTEGER NOT NULL, run TEXT, player TEXT)";

}  // namespace

ScoresOutbox::~ScoresOutbox() { Close(); }

void ScoresOutbox::Close() {
  // Statements go before the connection: sqlite3_close_v2 keeps a connection alive while any of
  // its statements remain.
  for (SqliteStatement* s : {&add_, &due_, &nextTry_, &delivered_, &postpone_, &remove_, &all_, &removeOthers_})
    s->Finalize();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool ScoresOutbox::Open(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
                      nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and it has to be closed as well.
    Close();
    return false;
  }
  // Another connection may hold the write lock; wait up to half a second for it before failing as
  // busy.
  sqlite3_busy_timeout(db_, 500);
  // The order matters: the table and its player column must exist before the statements that name
  // them can be prepared. The first failure skips the rest.
  const bool ok =
      sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) == SQLITE_OK &&
      sqlite3_exec(db_, kCreate, nullptr, nullptr, nullptr) == SQLITE_OK && AddPlayerColumn() &&
      add_.Prepare(db_,
                   "INSERT INTO score_outbox (leaderboard, score, replay, due, player) VALUES (?1, ?2, ?3, ?4, ?5)") ==
          SQLITE_OK &&
      due_.Prepare(db_,
                   "SELECT id, leaderboard, score, replay, attempts, coalesce(player, '') FROM score_outbox"
                   " WHERE run IS NULL AND due <= ?1 ORDER BY id LIMIT 1") == SQLITE_OK &&
      nextTry_.Prepare(db_, "SELECT min(due) FROM score_outbox WHERE run IS NULL") == SQLITE_OK &&
      delivered_.Prepare(db_, "UPDATE score_outbox SET run = ?2 WHERE id = ?1") == SQLITE_OK &&
      postpone_.Prepare(db_, "UPDATE score_outbox SET attempts = attempts + 1, due = ?2 WHERE id = ?1") == SQLITE_OK &&
      remove_.Prepare(db_, "DELETE FROM score_outbox WHERE id = ?1") == SQLITE_OK &&
      all_.Prepare(db_,
                   "SELECT id, leaderboard, score, attempts, coalesce(run, ''), coalesce(player, '')"
                   " FROM score_outbox ORDER BY id") == SQLITE_OK &&
      removeOthers_.Prepare(db_, "DELETE FROM score_outbox WHERE coalesce(player, '') NOT IN ('', ?1)") == SQLITE_OK;
  if (!ok) Close();
  return ok;
}

bool ScoresOutbox::AddPlayerColumn() {
  // Files from before rows knew their player get the column; their rows stay of an unknown player.
  bool has = false;
  sqlite3_stmt* info = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT 1 FROM pragma_table_info('score_outbox') WHERE name = 'player'", -1, &info,
                         nullptr) != SQLITE_OK)
    return false;
  has = sqlite3_step(info) == SQLITE_ROW;
  sqlite3_finalize(info);
  if (has) return true;
  // Another connection may add it at the same moment.
  sqlite3_exec(db_, "ALTER TABLE score_outbox ADD COLUMN player TEXT", nullptr, nullptr, nullptr);
  // The result of ALTER is not checked here; if the column is still absent, preparing the insert
  // in Open fails, and Open with it.
  return true;
}

bool ScoresOutbox::Add(const std::string& leaderboard, int64_t score, const std::string& replay, int64_t now,
                       const std::string& player) {
  if (!db_) return false;
  const StatementRun run(add_);
  add_.BindText(1, leaderboard);
  add_.BindInt(2, score);
  add_.BindBlob(3, replay);
  add_.BindInt(4, now);
  add_.BindText(5, player);
  return add_.Step() == SQLITE_DONE;
}

// Changes nothing, so the same report comes back until it is marked, postponed or removed. A
// postponed report does not block later ones: with id 1 due at 200 and id 2 due at 100, a call at
// 150 returns id 2.
std::optional<ScoresOutbox::Item> ScoresOutbox::NextDue(int64_t now) {
  if (!db_) return std::nullopt;
  const StatementRun run(due_);
  due_.BindInt(1, now);
  if (due_.Step() != SQLITE_ROW) return std::nullopt;
  return Item{due_.ColumnInt(0),
              due_.ColumnText(1),
              due_.ColumnInt(2),
              due_.ColumnText(3),
              static_cast<int>(due_.ColumnInt(4)),
              {},
              due_.ColumnText(5)};
}

std::optional<int64_t> ScoresOutbox::NextTry() {
  if (!db_) return std::nullopt;
  const StatementRun run(nextTry_);
  // min() over no rows still yields one row, holding null; that null means nothing is waiting.
  if (nextTry_.Step() != SQLITE_ROW || nextTry_.ColumnType(0) == SQLITE_NULL) return std::nullopt;
  return nextTry_.ColumnInt(0);
}

void ScoresOutbox::Delivered(int64_t id, const std::string& runId) {
  if (!db_) return;
  const StatementRun run(delivered_);
  delivered_.BindInt(1, id);
  delivered_.BindText(2, runId);
  delivered_.Step();
}

// Raises attempts together with the new due time. Deliver computes its wait from the count before
// this raise, so the doubling factor runs 1, 2, 4.
void ScoresOutbox::Postpone(int64_t id, int64_t due) {
  if (!db_) return;
  const StatementRun run(postpone_);
  postpone_.BindInt(1, id);
  postpone_.BindInt(2, due);
  postpone_.Step();
}

void ScoresOutbox::Remove(int64_t id) {
  if (!db_) return;
  const StatementRun run(remove_);
  remove_.BindInt(1, id);
  remove_.Step();
}

// Column numbers follow this statement, which has no replay column: attempts is column 3 here but
// 4 in NextDue.
std::vector<ScoresOutbox::Item> ScoresOutbox::All() {
  std::vector<Item> items;
  if (!db_) return items;
  const StatementRun run(all_);
  while (all_.Step() == SQLITE_ROW)
    items.push_back({all_.ColumnInt(0),
                     all_.ColumnText(1),
                     all_.ColumnInt(2),
                     {},
                     static_cast<int>(all_.ColumnInt(3)),
                     all_.ColumnText(4),
                     all_.ColumnText(5)});
  return items;
}

int ScoresOutbox::RemoveOtherPlayers(const std::string& player) {
  if (!db_) return 0;
  const StatementRun run(removeOthers_);
  removeOthers_.BindText(1, player);
  // The change count is that of the last finished write on this connection, so after a failed
  // delete it would belong to an earlier statement.
  return removeOthers_.Step() == SQLITE_DONE ? sqlite3_changes(db_) : 0;
}

}  // namespace eng
