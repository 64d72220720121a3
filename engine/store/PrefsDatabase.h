#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/PrefEntry.h"
#include "engine/store/PrefsTable.h"
#include "engine/store/SqliteStatement.h"

struct sqlite3;

namespace eng {

// Why PrefsDatabase::Open gave up.
struct DbOpenFailure {
  DbStatus status = DbStatus::Failed;
  std::string reason;
  // The system let the file be opened for reading only (permissions, read-only disk): it may
  // still be opened with DbAccess::ReadOnly.
  bool readOnlyFile = false;
  // A folder sits at the path: no store can be made there, and nothing there may be moved.
  bool folder = false;
};

// How a store file is opened.
enum class DbAccess {
  ReadWrite,  // created when missing; a file that refuses writes counts as damaged
  ReadOnly,   // an existing store, for reading only; writes fail
};

// One SQLite connection to a preferences table, with every statement prepared once. Writes outside
// Begin/Commit are committed on their own; every commit is on disk when the call returns.
class PrefsDatabase final : public PrefsTable {
 public:
  // Opens the store at path, creating file and table when missing; ":memory:" gives a private
  // store in memory. Null with failure filled in when the file cannot be used as a store.
  // busyWaitMs: how long opening waits for another connection's lock (negative: the usual 2 s);
  // once open, every operation waits the usual time.
  static std::unique_ptr<PrefsDatabase> Open(const std::string& path, DbOpenFailure& failure,
                                             DbAccess access = DbAccess::ReadWrite, int busyWaitMs = -1);
  // Every integer and text that can still be read from the prefs table of a damaged or foreign
  // file, read-only and without any check; empty when nothing can. Keys in file order.
  static std::vector<PrefEntry> Rescue(const std::string& path);
  ~PrefsDatabase() override;
  PrefsDatabase(const PrefsDatabase&) = delete;
  PrefsDatabase& operator=(const PrefsDatabase&) = delete;

  // True when Open created the table, i.e. the store started empty.
  bool CreatedFresh() const { return createdFresh_; }

  // Reads one key; value is left empty when the key is missing.
  DbStatus Read(std::string_view key, std::optional<PrefValue>& value) override;
  // Stores value under key, replacing whatever the key held.
  DbStatus WriteInt(std::string_view key, int value) override;
  DbStatus WriteText(std::string_view key, std::string_view value) override;
  // Every entry, keys in byte order.
  DbStatus ReadAll(std::vector<PrefEntry>& entries) override;

  // One transaction: writes between Begin and Commit land together or not at all.
  DbStatus Begin() override;
  DbStatus Commit() override;
  DbStatus Rollback() override;
  // True between a successful Begin and the end of that transaction (SQLite may end it on errors).
  bool InTransaction() const override;

  // SQLite's message for the most recent failure on this connection.
  std::string LastError() const override;

 private:
  PrefsDatabase() = default;
  DbStatus CheckSchema(bool& empty, std::string& reason);
  bool PrepareStatements(DbOpenFailure& failure);
  DbStatus Run(SqliteStatement& statement);

  sqlite3* db_ = nullptr;
  bool createdFresh_ = false;
  SqliteStatement read_, write_, readAll_, begin_, commit_, rollback_;
};

}  // namespace eng
