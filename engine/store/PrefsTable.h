#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/PrefEntry.h"

namespace eng {

// How an operation on the preferences table went, as far as the preferences store cares.
enum class DbStatus {
  Ok,
  Damaged,  // the file is no sound preferences store (corrupt, foreign, unreadable): set it aside
  Failed,   // a passing problem (busy, disk full, I/O error): the file itself may be fine
};

// The one table of the preferences store, wherever it is kept (a database file, plain memory).
// Writes outside Begin/Commit land on their own.
class PrefsTable {
 public:
  virtual ~PrefsTable() = default;

  // Reads one key; value is left empty when the key is missing.
  virtual DbStatus Read(std::string_view key, std::optional<PrefValue>& value) = 0;
  // Stores value under key, replacing whatever the key held.
  virtual DbStatus WriteInt(std::string_view key, int value) = 0;
  virtual DbStatus WriteText(std::string_view key, std::string_view value) = 0;
  // Every entry, keys in byte order.
  virtual DbStatus ReadAll(std::vector<PrefEntry>& entries) = 0;

  // One transaction: writes between Begin and Commit land together or not at all.
  virtual DbStatus Begin() = 0;
  virtual DbStatus Commit() = 0;
  virtual DbStatus Rollback() = 0;
  // True between a successful Begin and the end of that transaction.
  virtual bool InTransaction() const = 0;

  // What went wrong in the most recent failure.
  virtual std::string LastError() const = 0;
};

}  // namespace eng
