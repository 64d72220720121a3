/*
 * Owns one prepared SQLite statement across repeated cycles of bind, step, read and reset. A null
 * handle means that nothing is compiled; SQLite accepts finalizing null, so the destructor,
 * Prepare and Finalize need no check of their own.
 */
#include "engine/store/SqliteStatement.h"

#include <sqlite3.h>

namespace eng {

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

int SqliteStatement::Prepare(sqlite3* db, std::string_view sql) {
  sqlite3_finalize(statement_);
  statement_ = nullptr;
  return sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement_,
                            nullptr);
}

void SqliteStatement::BindText(int index, std::string_view text) {
  // A null pointer would bind SQL NULL, not the empty text.
  const char* bytes = text.data() ? text.data() : "";
  sqlite3_bind_text64(statement_, index, bytes, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

void SqliteStatement::BindBlob(int index, std::string_view bytes) {
  sqlite3_bind_blob64(statement_, index, bytes.data() ? bytes.data() : "", bytes.size(), SQLITE_STATIC);
}

void SqliteStatement::BindInt(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }

// With nothing compiled, the caller gets SQLITE_MISUSE like any other error code.
int SqliteStatement::Step() { return statement_ ? sqlite3_step(statement_) : SQLITE_MISUSE; }

void SqliteStatement::Reset() {
  if (!statement_) return;
  sqlite3_reset(statement_);
  // sqlite3_reset keeps the bindings, so they are cleared separately; otherwise the statement
  // would go on pointing at caller bytes that may be gone.
  sqlite3_clear_bindings(statement_);
}

void SqliteStatement::Finalize() {
  sqlite3_finalize(statement_);
  statement_ = nullptr;
}

int SqliteStatement::ColumnType(int column) const { return sqlite3_column_type(statement_, column); }

std::int64_t SqliteStatement::ColumnInt(int column) const { return sqlite3_column_int64(statement_, column); }

std::string SqliteStatement::ColumnText(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  // The size is asked for after the text, because fetching the text may convert the value to UTF-8
  // and change its length. SQL NULL gives a null pointer and so an empty string.
  const int size = sqlite3_column_bytes(statement_, column);
  return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

}  // namespace eng
