#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// One SQLite statement, compiled once and reused. Data only ever enters through bound parameters.
class SqliteStatement {
 public:
  SqliteStatement() = default;
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Compiles sql for repeated use on db; returns the SQLite result code.
  int Prepare(sqlite3* db, std::string_view sql);
  // Binds parameter index (from 1). The bytes are not copied: they must stay valid until Reset().
  void BindText(int index, std::string_view text);
  // Binds parameter index (from 1) to bytes kept as a blob; not copied either.
  void BindBlob(int index, std::string_view bytes);
  // Binds parameter index (from 1) to an integer.
  void BindInt(int index, std::int64_t value);
  // Runs to the next row: SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  // Makes the statement ready for its next run and forgets the bound values.
  void Reset();
  // Lets the compiled statement go (before its connection closes); Prepare makes a new one.
  void Finalize();

  // Column readers for the current row, columns from 0. ColumnType gives SQLITE_INTEGER, SQLITE_TEXT, ...
  int ColumnType(int column) const;
  std::int64_t ColumnInt(int column) const;
  std::string ColumnText(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// Resets a statement when the scope that ran it ends, whatever way it ends.
class StatementRun {
 public:
  explicit StatementRun(SqliteStatement& statement) : statement_(statement) {}
  ~StatementRun() { statement_.Reset(); }
  StatementRun(const StatementRun&) = delete;
  StatementRun& operator=(const StatementRun&) = delete;

 private:
  SqliteStatement& statement_;
};

}  // namespace eng
