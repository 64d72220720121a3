// The database connection: its session setting on every connection, and statements it keeps
// prepared that must survive a lost connection and a failed transaction.
#include <gtest/gtest.h>

#include <string>

#include "TestService.h"
#include "core/Db.h"

namespace scores {
namespace {

constexpr const char* kShow = "SELECT current_setting('application_name'), $1::int + 1";

TEST(DbConnection, SetupRunsOnEveryConnectionAndStatementsOutliveAReconnect) {
  test::TestDatabase database;
  DbConnection db(database.conninfo(), "SET application_name TO 'setup-check'");
  EXPECT_EQ(db.Exec(kShow, {DbParam::Int(1)}).Text(0, 0), "setup-check");
  const int64_t pid = db.Exec("SELECT pg_backend_pid()").Int(0, 0);

  DbConnection admin(database.conninfo());
  admin.Exec("SELECT pg_terminate_backend($1::int)", {DbParam::Int(pid)});
  EXPECT_THROW(db.Exec(kShow, {DbParam::Int(1)}), DbUnavailable);  // the broken session is seen
  const DbResult again = db.Exec(kShow, {DbParam::Int(2)});        // a new one, set up afresh
  EXPECT_EQ(again.Text(0, 0), "setup-check");
  EXPECT_EQ(again.Int(0, 1), 3);
  EXPECT_NE(db.Exec("SELECT pg_backend_pid()").Int(0, 0), pid);
}

TEST(DbConnection, AStatementFirstSeenInAFailedTransactionWorksOnceItIsOver) {
  test::TestDatabase database;
  DbConnection db(database.conninfo());
  {
    DbTransaction tx(db);
    EXPECT_THROW(db.Exec("SELECT 1 / $1::int", {DbParam::Int(0)}), DbError);
    EXPECT_THROW(db.Exec("SELECT $1::int * 2", {DbParam::Int(5)}), DbError);  // the transaction is aborted
  }
  EXPECT_EQ(db.Exec("SELECT $1::int * 2", {DbParam::Int(5)}).Int(0, 0), 10);
  EXPECT_EQ(db.Exec("SELECT 1 / $1::int", {DbParam::Int(1)}).Int(0, 0), 1);
  EXPECT_THROW(db.Exec("SELEC $1::int", {DbParam::Int(1)}), DbError);
  EXPECT_EQ(db.Exec("SELECT $1::int * 2", {DbParam::Int(6)}).Int(0, 0), 12);
}

}  // namespace
}  // namespace scores
