#include "engine/store/MemoryPrefsTable.h"

namespace eng {

DbStatus MemoryPrefsTable::Read(std::string_view key, std::optional<PrefValue>& value) {
  value.reset();
  if (auto it = values_.find(key); it != values_.end()) value = it->second;
  return DbStatus::Ok;
}

DbStatus MemoryPrefsTable::WriteInt(std::string_view key, int value) { return Write(key, value); }

DbStatus MemoryPrefsTable::WriteText(std::string_view key, std::string_view value) {
  return Write(key, std::string(value));
}

DbStatus MemoryPrefsTable::Write(std::string_view key, PrefValue value) {
  if (auto it = values_.find(key); it != values_.end()) it->second = std::move(value);
  else values_.emplace(std::string(key), std::move(value));
  return DbStatus::Ok;
}

DbStatus MemoryPrefsTable::ReadAll(std::vector<PrefEntry>& entries) {
  entries.clear();
  entries.reserve(values_.size());
  for (const auto& [key, value] : values_) entries.push_back({key, value});
  return DbStatus::Ok;
}

// A transaction keeps the values as they were; a rollback puts them back. The store holds a few
// dozen small values, so a copy costs less than a log of undo steps would.
DbStatus MemoryPrefsTable::Begin() {
  if (saved_) return Fail("cannot start a transaction within a transaction");
  saved_ = values_;
  return DbStatus::Ok;
}

DbStatus MemoryPrefsTable::Commit() {
  if (!saved_) return Fail("cannot commit - no transaction is active");
  saved_.reset();
  return DbStatus::Ok;
}

DbStatus MemoryPrefsTable::Rollback() {
  if (!saved_) return Fail("cannot rollback - no transaction is active");
  values_ = std::move(*saved_);
  saved_.reset();
  return DbStatus::Ok;
}

DbStatus MemoryPrefsTable::Fail(const char* error) {
  lastError_ = error;
  return DbStatus::Failed;
}

}  // namespace eng
