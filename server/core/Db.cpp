#include "core/Db.h"

#include <charconv>
#include <cstdlib>

namespace scores {

int DbResult::Affected() const {
  const char* n = PQcmdTuples(result_.get());
  return n && *n ? std::atoi(n) : 0;
}

std::string DbResult::Text(int row, int col) const {
  return std::string(PQgetvalue(result_.get(), row, col), static_cast<size_t>(PQgetlength(result_.get(), row, col)));
}

int64_t DbResult::Int(int row, int col) const {
  const char* v = PQgetvalue(result_.get(), row, col);
  const int len = PQgetlength(result_.get(), row, col);
  int64_t out = 0;
  std::from_chars(v, v + len, out);
  return out;
}

DbConnection::DbConnection(std::string conninfo, std::string setup)
    : conninfo_(std::move(conninfo)), setup_(std::move(setup)) {}

DbConnection::~DbConnection() {
  if (conn_) PQfinish(conn_);
}

bool DbConnection::Healthy() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

void DbConnection::Ensure() {
  if (Healthy()) return;
  if (conn_) PQfinish(conn_);
  conn_ = PQconnectdb(conninfo_.c_str());
  if (PQstatus(conn_) != CONNECTION_OK) {
    std::string why = PQerrorMessage(conn_);
    PQfinish(conn_);
    conn_ = nullptr;
    throw DbUnavailable("database unavailable: " + why);
  }
  // Notices (e.g. "relation already exists, skipping") are not worth a log line each.
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
  statements_.clear();  // prepared statements live and die with their connection
  if (!setup_.empty()) Check(PQexec(conn_, setup_.c_str()));
}

const std::string* DbConnection::Prepared(std::string_view sql, int paramCount) {
  if (const auto it = statements_.find(sql); it != statements_.end()) return &it->second;
  if (statements_.size() >= kMaxPrepared) return nullptr;
  std::string name = "s" + std::to_string(statements_.size() + 1);
  const std::string text(sql);
  const std::unique_ptr<PGresult, void (*)(PGresult*)> prepared(
      PQprepare(conn_, name.c_str(), text.c_str(), paramCount, nullptr), PQclear);
  // A statement that cannot be prepared (bad SQL, an aborted transaction, a broken connection) is
  // run unprepared, which gives its caller the error it would have had.
  if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) return nullptr;
  return &statements_.emplace(text, std::move(name)).first->second;
}

DbResult DbConnection::Exec(std::string_view sql, const std::vector<DbParam>& params, bool binaryResult) {
  Ensure();
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  for (const DbParam& p : params) {
    values.push_back(p.null ? nullptr : p.value.data());
    lengths.push_back(static_cast<int>(p.value.size()));
    formats.push_back(p.binary ? 1 : 0);
  }
  const int count = static_cast<int>(params.size());
  // Statements are fixed texts with bound values, few and run over and over (a verifier's two, a
  // front end's reads): each is planned once per connection instead of at every call.
  if (const std::string* name = Prepared(sql, count))
    return Check(PQexecPrepared(conn_, name->c_str(), count, values.data(), lengths.data(), formats.data(),
                                binaryResult ? 1 : 0));
  const std::string text(sql);
  PGresult* raw = PQexecParams(conn_, text.c_str(), count, nullptr, values.data(), lengths.data(), formats.data(),
                               binaryResult ? 1 : 0);
  return Check(raw);
}

void DbConnection::ExecScript(const char* script) {
  Ensure();
  Check(PQexec(conn_, script));
}

DbResult DbConnection::Check(PGresult* raw) {
  DbResult result(raw);
  const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
  const char* stateText = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
  const std::string state = stateText ? stateText : "";
  const std::string why = raw ? PQresultErrorMessage(raw) : PQerrorMessage(conn_);
  // Class 08 is a broken connection, 57P0x a server shutting down or starting: try again later.
  if (PQstatus(conn_) != CONNECTION_OK || state.rfind("08", 0) == 0 || state.rfind("57P0", 0) == 0) {
    PQfinish(conn_);
    conn_ = nullptr;
    throw DbUnavailable("database unavailable: " + why);
  }
  throw DbError(why, state);
}

DbTransaction::DbTransaction(DbConnection& db, std::string_view begin) : db_(db) { db_.Exec(begin); }

DbTransaction::~DbTransaction() {
  if (done_) return;
  try {
    if (db_.Healthy()) db_.Exec("ROLLBACK");
  } catch (...) {
    // A broken connection has already lost the transaction.
  }
}

void DbTransaction::Commit() {
  db_.Exec("COMMIT");
  done_ = true;
}

}  // namespace scores
