#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/store/PrefsTable.h"

namespace eng {

// The preferences table kept in plain memory, answering as the SQLite one does (values, key
// order, transactions and their misuse). For a store that no file keeps: a verification or a test
// need not compile and run SQL for it.
class MemoryPrefsTable final : public PrefsTable {
 public:
  DbStatus Read(std::string_view key, std::optional<PrefValue>& value) override;
  DbStatus WriteInt(std::string_view key, int value) override;
  DbStatus WriteText(std::string_view key, std::string_view value) override;
  DbStatus ReadAll(std::vector<PrefEntry>& entries) override;
  DbStatus Begin() override;
  DbStatus Commit() override;
  DbStatus Rollback() override;
  bool InTransaction() const override { return saved_.has_value(); }
  std::string LastError() const override { return lastError_; }

 private:
  using Values = std::map<std::string, PrefValue, std::less<>>;  // byte order, as SQLite's BINARY
  DbStatus Write(std::string_view key, PrefValue value);
  DbStatus Fail(const char* error);

  Values values_;
  std::optional<Values> saved_;  // the values before the open transaction
  std::string lastError_ = "not an error";
};

}  // namespace eng
