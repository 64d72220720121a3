#include "engine/store/PrefsDatabase.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/store/StoreFiles.h"

namespace eng {
namespace {

// The only table of a preferences store. A column without a declared type keeps integers as
// integers and texts as texts, and the key being the primary key makes one value per key.
constexpr std::string_view kCreateTable = "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
// Stamped into the SQLite header so that a foreign database is never taken for ours: "Hopl".
constexpr std::int64_t kApplicationId = 0x486f706c;
constexpr std::int64_t kSchemaVersion = 1;
// Another copy of the game may hold the write lock for a moment.
constexpr int kBusyTimeoutMs = 2000;

DbStatus Classify(int code) {
  switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return DbStatus::Ok;
    // Only proven damage: "unable to open database file" (no file descriptors or inodes left, a
    // folder without access for a moment) says nothing about the contents, so it is a passing failure.
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return DbStatus::Damaged;
    default: return DbStatus::Failed;
  }
}

PrefValue ColumnValue(const SqliteStatement& statement, int column) {
  if (statement.ColumnType(column) != SQLITE_INTEGER) return statement.ColumnText(column);
  // Only an edited file can hold a wider number; clamp rather than wrap.
  const std::int64_t wide = statement.ColumnInt(column);
  if (wide > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (wide < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(wide);
}

bool IsRegularFileOrMissing(const std::string& path) {
  std::error_code code;
  const auto status = std::filesystem::status(path, code);
  return status.type() == std::filesystem::file_type::not_found || status.type() == std::filesystem::file_type::regular;
}

std::unique_ptr<PrefsDatabase> Fail(DbOpenFailure& failure, DbStatus status, std::string reason) {
  failure.status = status;
  failure.reason = std::move(reason);
  return nullptr;
}

}  // namespace

std::unique_ptr<PrefsDatabase> PrefsDatabase::Open(const std::string& path, DbOpenFailure& failure, DbAccess access,
                                                   int busyWaitMs) {
  // A folder holds other things, never a damaged store: it is not touched.
  if (path != ":memory:" && IsFolder(path)) {
    failure.folder = true;
    return Fail(failure, DbStatus::Failed, "it is a folder");
  }
  if (path != ":memory:" && !IsRegularFileOrMissing(path))
    return Fail(failure, DbStatus::Damaged, "it is not a regular file");

  const bool readOnly = access == DbAccess::ReadOnly;
  std::unique_ptr<PrefsDatabase> db(new PrefsDatabase());
  const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(path.c_str(), &db->db_, flags, nullptr);
  if (rc != SQLITE_OK) return Fail(failure, Classify(rc), db->db_ ? sqlite3_errmsg(db->db_) : sqlite3_errstr(rc));
  sqlite3_busy_timeout(db->db_, busyWaitMs < 0 ? kBusyTimeoutMs : busyWaitMs);
  // A few rows read at launch and written at save points: no lookaside slots (120 KB a connection).
  sqlite3_db_config(db->db_, SQLITE_DBCONFIG_LOOKASIDE, nullptr, 0, 0);
  // The file may come from anywhere: no schema tricks, no functions run on its behalf.
  sqlite3_db_config(db->db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db->db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  if (!readOnly && sqlite3_db_readonly(db->db_, "main") == 1) {
    failure.readOnlyFile = true;
    return Fail(failure, DbStatus::Damaged, "the file cannot be written");
  }

  // A database in memory starts empty and writable, and keeps no journal on disk: it needs none of
  // the checks a file gets (each is a statement to compile and run, at every verification).
  const bool memory = path == ":memory:";
  bool empty = memory;
  std::string reason;
  if (!memory) {
    if (DbStatus status = db->CheckSchema(empty, reason); status != DbStatus::Ok) return Fail(failure, status, reason);
  }
  if (readOnly) {
    if (empty) return Fail(failure, DbStatus::Failed, "the file is empty and cannot be written");
    return db->PrepareStatements(failure) ? std::move(db) : nullptr;
  }

  // WAL with full sync: each commit is one append to the log plus one fsync, and it is on disk
  // when the call returns; a crash mid-write leaves an unfinished log tail that the next open
  // ignores. A rollback journal with full sync is as safe but costs several fsyncs and a journal
  // file made and deleted per commit: about four times slower per write here.
  if (!memory) {
    rc = sqlite3_exec(db->db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(failure, Classify(rc), db->LastError());
  }

  if (empty) {
    const std::string create = "BEGIN IMMEDIATE; " + std::string(kCreateTable) +
                               "; PRAGMA application_id=" + std::to_string(kApplicationId) +
                               "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT";
    rc = sqlite3_exec(db->db_, create.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(failure, Classify(rc), db->LastError());
    db->createdFresh_ = true;
  }

  // SQLite may open a file for writing and only find on its first write that it must not change
  // it (a header that asks for a newer SQLite, for one): try a write now, while nothing is at stake.
  rc = memory
           ? SQLITE_OK
           : sqlite3_exec(db->db_, "BEGIN IMMEDIATE; DELETE FROM prefs WHERE 0; ROLLBACK", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    const std::string error = db->LastError();
    if (!sqlite3_get_autocommit(db->db_)) sqlite3_exec(db->db_, "ROLLBACK", nullptr, nullptr, nullptr);
    const int code = rc & 0xff;
    if (code == SQLITE_READONLY) return Fail(failure, DbStatus::Damaged, "the file cannot be written (" + error + ")");
    return Fail(failure, Classify(rc), error);
  }
  if (!db->PrepareStatements(failure)) return nullptr;
  sqlite3_busy_timeout(db->db_, kBusyTimeoutMs);
  return db;
}

bool PrefsDatabase::PrepareStatements(DbOpenFailure& failure) {
  const std::pair<SqliteStatement*, std::string_view> statements[] = {
      {&read_, "SELECT value FROM prefs WHERE key = ?1"},
      {&write_,
       "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
       "ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
      {&readAll_, "SELECT key, value FROM prefs ORDER BY key"},
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
  };
  for (const auto& [statement, sql] : statements) {
    const int rc = statement->Prepare(db_, sql);
    if (rc != SQLITE_OK) {
      Fail(failure, Classify(rc), LastError());
      return false;
    }
  }
  return true;
}

std::vector<PrefEntry> PrefsDatabase::Rescue(const std::string& path) {
  std::vector<PrefEntry> entries;
  if (!IsRegularFileOrMissing(path)) return entries;
  // Reading a WAL store makes its journal files if they are missing; only those already there belong
  // with the damaged file.
  std::error_code ignored;
  const bool hadWal = std::filesystem::exists(path + "-wal", ignored);
  const bool hadShm = std::filesystem::exists(path + "-shm", ignored);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    SqliteStatement scan;
    // A plain scan in file order: it needs no index and no key order, so it reads past the damage
    // an integrity check reports, up to the first page it cannot read at all.
    if (scan.Prepare(db, "SELECT key, value FROM prefs") == SQLITE_OK) {
      while (scan.Step() == SQLITE_ROW) {
        const int type = scan.ColumnType(1);
        if (scan.ColumnType(0) != SQLITE_TEXT || (type != SQLITE_INTEGER && type != SQLITE_TEXT)) continue;
        entries.push_back({scan.ColumnText(0), ColumnValue(scan, 1)});
      }
    }
  }
  sqlite3_close_v2(db);
  if (!hadWal && std::filesystem::exists(path + "-wal", ignored) &&
      std::filesystem::file_size(path + "-wal", ignored) == 0)
    std::filesystem::remove(path + "-wal", ignored);
  if (!hadShm) std::filesystem::remove(path + "-shm", ignored);
  return entries;
}

PrefsDatabase::~PrefsDatabase() {
  // The statements are finalised after this body; close_v2 waits for them.
  sqlite3_close_v2(db_);
}

DbStatus PrefsDatabase::CheckSchema(bool& empty, std::string& reason) {
  SqliteStatement list;
  int rc = list.Prepare(db_, "SELECT type, name, sql FROM sqlite_master");
  std::vector<std::string> names;
  bool ours = false;
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = list.Step();
    if (rc != SQLITE_ROW) break;
    names.push_back(list.ColumnText(1));
    ours = list.ColumnText(0) == "table" && list.ColumnText(1) == "prefs" && list.ColumnText(2) == kCreateTable;
  }
  if (rc != SQLITE_DONE) {
    reason = LastError();
    return Classify(rc);
  }
  empty = names.empty();
  if (empty) return DbStatus::Ok;

  std::int64_t applicationId = 0, version = 0;
  SqliteStatement pragma;
  for (auto [name, out] :
       {std::pair{"PRAGMA application_id", &applicationId}, std::pair{"PRAGMA user_version", &version}}) {
    rc = pragma.Prepare(db_, name);
    if (rc == SQLITE_OK) rc = pragma.Step();
    if (rc != SQLITE_ROW) {
      reason = LastError();
      return Classify(rc);
    }
    *out = pragma.ColumnInt(0);
  }
  if (names.size() != 1 || !ours || applicationId != kApplicationId || version != kSchemaVersion) {
    reason = "it is no preferences store of this game (it holds:";
    for (std::size_t i = 0; i < names.size() && i < 5; ++i) reason += " " + names[i];
    if (names.size() > 5) reason += " ...";
    reason += ")";
    return DbStatus::Damaged;
  }

  // A truncated or scribbled file often still has a readable first page; walk every page once.
  // The full check, not the quick one: only it sees keys out of order, which make reads miss rows
  // and writes add a second row for a key. On a store this small it costs well under a millisecond.
  rc = pragma.Prepare(db_, "PRAGMA integrity_check(1)");
  if (rc == SQLITE_OK) rc = pragma.Step();
  if (rc != SQLITE_ROW) {
    reason = LastError();
    return Classify(rc);
  }
  if (const std::string verdict = pragma.ColumnText(0); verdict != "ok") {
    reason = "it failed the integrity check: " + verdict;
    return DbStatus::Damaged;
  }
  return DbStatus::Ok;
}

DbStatus PrefsDatabase::Read(std::string_view key, std::optional<PrefValue>& value) {
  value.reset();
  StatementRun run(read_);
  read_.BindText(1, key);
  const int rc = read_.Step();
  if (rc == SQLITE_ROW) value = ColumnValue(read_, 0);
  return Classify(rc);
}

DbStatus PrefsDatabase::WriteInt(std::string_view key, int value) {
  StatementRun run(write_);
  write_.BindText(1, key);
  write_.BindInt(2, value);
  return Classify(write_.Step());
}

DbStatus PrefsDatabase::WriteText(std::string_view key, std::string_view value) {
  StatementRun run(write_);
  write_.BindText(1, key);
  write_.BindText(2, value);
  return Classify(write_.Step());
}

DbStatus PrefsDatabase::ReadAll(std::vector<PrefEntry>& entries) {
  entries.clear();
  StatementRun run(readAll_);
  int rc = SQLITE_ROW;
  while ((rc = readAll_.Step()) == SQLITE_ROW) entries.push_back({readAll_.ColumnText(0), ColumnValue(readAll_, 1)});
  return Classify(rc);
}

DbStatus PrefsDatabase::Begin() { return Run(begin_); }
DbStatus PrefsDatabase::Commit() { return Run(commit_); }
DbStatus PrefsDatabase::Rollback() { return Run(rollback_); }

bool PrefsDatabase::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

DbStatus PrefsDatabase::Run(SqliteStatement& statement) {
  StatementRun run(statement);
  return Classify(statement.Step());
}

std::string PrefsDatabase::LastError() const { return db_ ? sqlite3_errmsg(db_) : "no connection"; }

}  // namespace eng
