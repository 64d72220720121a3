#pragma once
#include <libpq-fe.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace scores {

// A statement failed because the database cannot be reached (or the connection broke): the caller
// answers 503 and a later request reconnects.
struct DbUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A statement failed for another reason (constraint, bad SQL); the message holds the server's text.
struct DbError : std::runtime_error {
  DbError(const std::string& what, std::string sqlState) : std::runtime_error(what), state(std::move(sqlState)) {}
  std::string state;
};

// One parameter of a bound statement: text, binary bytes or NULL. Values never enter the SQL text.
struct DbParam {
  static DbParam Text(std::string v) { return {std::move(v), false, false}; }
  static DbParam Bytes(std::string v) { return {std::move(v), true, false}; }
  static DbParam Int(int64_t v) { return {std::to_string(v), false, false}; }
  static DbParam Null() { return {{}, false, true}; }
  std::string value;
  bool binary = false;
  bool null = false;
};

class DbResult {
 public:
  explicit DbResult(PGresult* r) : result_(r, PQclear) {}
  int Rows() const { return PQntuples(result_.get()); }
  int Affected() const;
  bool IsNull(int row, int col) const { return PQgetisnull(result_.get(), row, col) != 0; }
  std::string Text(int row, int col) const;
  int64_t Int(int row, int col) const;
  // A bytea column of a statement run with binary results.
  std::string Bytes(int row, int col) const { return Text(row, col); }

 private:
  std::unique_ptr<PGresult, void (*)(PGresult*)> result_;
};

// One libpq connection. Every statement goes through PQexecParams with bound parameters.
class DbConnection {
 public:
  // `setup` runs after every (re)connect, e.g. session settings; fixed text only.
  explicit DbConnection(std::string conninfo, std::string setup = {});
  ~DbConnection();
  DbConnection(const DbConnection&) = delete;
  DbConnection& operator=(const DbConnection&) = delete;

  // Connects when not connected or when the last connection broke; throws DbUnavailable.
  void Ensure();
  bool Healthy() const;
  // Runs one statement; `binaryResult` asks for the columns as raw bytes (for bytea).
  DbResult Exec(std::string_view sql, const std::vector<DbParam>& params = {}, bool binaryResult = false);
  // Runs a fixed script of several statements (schema steps); never given outside input.
  void ExecScript(const char* script);

 private:
  DbResult Check(PGresult* raw);
  // The name of `sql` prepared on this connection, preparing it on first use; nullptr when it
  // cannot be (or too many are).
  const std::string* Prepared(std::string_view sql, int paramCount);

  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  static constexpr size_t kMaxPrepared = 128;
  std::string conninfo_;
  std::string setup_;
  PGconn* conn_ = nullptr;
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> statements_;
};

// BEGIN on construction, ROLLBACK unless Commit() was called.
class DbTransaction {
 public:
  explicit DbTransaction(DbConnection& db, std::string_view begin = "BEGIN");
  ~DbTransaction();
  void Commit();

 private:
  DbConnection& db_;
  bool done_ = false;
};

}  // namespace scores
