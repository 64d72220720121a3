/*
 * Holds the SQL behind the API: players and their tokens, submitted runs, and ranked board rows. A
 * submission stores a pending run together with a verification job, while board reads use
 * best_runs, which nothing here writes. Ids leave as text, and bound parameters carry the values.
 * The methods open no transaction of their own, so outside a caller's transaction each statement
 * commits by itself.
 */
#include "core/ScoreStore.h"

#include <algorithm>
#include <cstdio>

#include "core/Tokens.h"

namespace scores {
namespace {

// A printf format around an SQL expression: %s takes the column, and the quoted T and Z are
// literal letters.
constexpr const char* kDate = "to_char(%s AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')";

// The column goes into the SQL text itself, so it must be a fixed name, short enough for the
// finished expression to fit the buffer.
std::string DateOf(const char* column) {
  char buf[160];
  std::snprintf(buf, sizeof buf, kDate, column);
  return buf;
}

// Numbers the rows from firstRank by step; a step of -1 serves rows that were read upwards from a
// player. The column positions are those of kRowColumns.
std::vector<BoardRow> Rows(const DbResult& r, int64_t firstRank, int64_t step) {
  std::vector<BoardRow> rows;
  for (int i = 0; i < r.Rows(); ++i) {
    rows.push_back({firstRank + step * i, r.Text(i, 0), r.Text(i, 1), r.Text(i, 2), r.Text(i, 3), r.Int(i, 4)});
  }
  return rows;
}

// Order and count must match what Rows reads: columns 0 to 3 as text, column 4 as the integer
// score. The aliases b and p must exist in each query that uses it.
const std::string kRowColumns = "b.player_id::text, p.name, " + DateOf("b.achieved_at") + ", b.run_id::text, b.score";

}  // namespace

// Only the hash is stored, so the token in the result cannot be read back from the database later.
NewPlayer ScoreStore::AddPlayer(const std::string& name) {
  NewPlayer p;
  p.token = NewToken();
  DbResult r = db_.Exec("INSERT INTO players (name, token_hash) VALUES ($1, $2) RETURNING id::text",
                        {DbParam::Text(name), DbParam::Bytes(TokenHash(p.token))});
  p.player = r.Text(0, 0);
  return p;
}

// An id that matches no player changes nothing and raises no error; one that is not a number fails
// the cast with DbError.
void ScoreStore::RenamePlayer(const std::string& player, const std::string& name) {
  db_.Exec("UPDATE players SET name = $2 WHERE id = $1::bigint", {DbParam::Text(player), DbParam::Text(name)});
}

std::optional<std::string> ScoreStore::PlayerForToken(const std::string& token) {
  const std::string hash = TokenHash(token);
  DbResult r = db_.Exec("SELECT id::text, token_hash FROM players WHERE token_hash = $1", {DbParam::Bytes(hash)},
                        /*binaryResult=*/false);
  if (r.Rows() != 1) return std::nullopt;
  // The text form of bytea is \x + hex: compare that whole, in constant time.
  if (!ConstantTimeEqual(r.Text(0, 1), "\\x" + Hex(hash))) return std::nullopt;
  return r.Text(0, 0);
}

Submission ScoreStore::Submit(const std::string& player, const std::string& leaderboard, int64_t claim,
                              const std::string& replay) {
  const std::vector<DbParam> params = {DbParam::Text(player), DbParam::Text(leaderboard), DbParam::Int(claim),
                                       DbParam::Bytes(replay)};
  // One round trip: the run and its job, or nothing when the same submission is already there.
  DbResult r = db_.Exec(
      "WITH ins AS ("
      "  INSERT INTO runs (player_id, leaderboard, claimed_score, replay, replay_sha256)"
      "  VALUES ($1::bigint, $2, $3, $4, sha256($4)) ON CONFLICT DO NOTHING RETURNING id),"
      " job AS (INSERT INTO verify_jobs (run_id) SELECT id FROM ins)"
      " SELECT id::text, 'pending', true FROM ins",
      params);
  if (r.Rows() == 1) return {r.Text(0, 0), r.Text(0, 1), true};
  // Sent before (perhaps a moment ago by a parallel request, whose row this statement now sees).
  DbResult old = db_.Exec(
      "SELECT id::text, status FROM runs WHERE player_id = $1::bigint AND leaderboard = $2"
      " AND claimed_score = $3 AND replay_sha256 = sha256($4)",
      params);
  if (old.Rows() != 1) throw DbError("submission neither stored nor found", "");
  // The stored status is returned, so a repeated submission may already read verified or rejected.
  return {old.Text(0, 0), old.Text(0, 1), false};
}

std::optional<RunInfo> ScoreStore::Run(int64_t run) {
  DbResult r = db_.Exec("SELECT id::text, player_id::text, leaderboard, status, reason, " + DateOf("submitted_at") +
                            ", claimed_score, score FROM runs WHERE id = $1",
                        {DbParam::Int(run)});
  if (r.Rows() != 1) return std::nullopt;
  RunInfo info{r.Text(0, 0), r.Text(0, 1), r.Text(0, 2), r.Text(0, 3), r.Text(0, 4), r.Text(0, 5), r.Int(0, 6), {}};
  // The score column can be NULL, which Int would read as 0; the field then stays empty, so no
  // score and a score of 0 remain distinct.
  if (!r.IsNull(0, 7)) info.score = r.Int(0, 7);
  return info;
}

std::optional<std::string> ScoreStore::Replay(int64_t run) {
  // Binary results deliver the replay as its raw bytes; the text form would be an encoded string.
  DbResult r = db_.Exec("SELECT replay FROM runs WHERE id = $1", {DbParam::Int(run)}, /*binaryResult=*/true);
  if (r.Rows() != 1) return std::nullopt;
  return r.Bytes(0, 0);
}

std::vector<BoardRow> ScoreStore::Top(const std::string& leaderboard, int limit) {
  // The sort order is that of the best_runs_order index. Ending it with run_id settles full ties,
  // so equal scores still get distinct, repeatable ranks.
  DbResult r = db_.Exec("SELECT " + kRowColumns +
                            " FROM best_runs b JOIN players p ON p.id = b.player_id WHERE b.leaderboard = $1"
                            " ORDER BY b.score DESC, b.achieved_at, b.run_id LIMIT $2",
                        {DbParam::Text(leaderboard), DbParam::Int(limit)});
  return Rows(r, 1, 1);
}

std::vector<BoardRow> ScoreStore::Around(const std::string& leaderboard, int64_t player, int span) {
  const std::vector<DbParam> params = {DbParam::Text(leaderboard), DbParam::Int(player), DbParam::Int(span)};
  // "Ahead of me": a higher score, or the same score reached earlier.
  const std::string me =
      " me AS (SELECT score, achieved_at, run_id FROM best_runs WHERE leaderboard = $1 AND player_id = $2) ";
  // Must express the same order as the ORDER BY clauses below, or the ranks would not fit the
  // rows. With equal scores the earlier time wins, then the lower run_id.
  const std::string ahead =
      "(b.score > me.score OR (b.score = me.score AND (b.achieved_at, b.run_id) < (me.achieved_at, me.run_id)))";
  // One plus the number of rows ahead. Selecting from me yields no row at all when the player is
  // not on this board, which gives the empty answer below. The text uses no $3, so only two
  // parameters are bound.
  DbResult rank =
      db_.Exec("WITH" + me + "SELECT 1 + (SELECT count(*) FROM best_runs b, me WHERE b.leaderboard = $1 AND " + ahead +
                   ") FROM me",
               {params[0], params[1]});
  if (rank.Rows() != 1) return {};
  const int64_t myRank = rank.Int(0, 0);
  // Sorted backwards so that LIMIT keeps the rows nearest to the player rather than the top of the
  // board.
  DbResult above =
      db_.Exec("WITH" + me + "SELECT " + kRowColumns +
                   " FROM best_runs b JOIN players p ON p.id = b.player_id, me WHERE b.leaderboard = $1 AND " + ahead +
                   " ORDER BY b.score, b.achieved_at DESC, b.run_id DESC LIMIT $3",
               params);
  // The player's own row is not ahead of itself, so it comes first here; hence one row more than
  // span.
  DbResult rest = db_.Exec("WITH" + me + "SELECT " + kRowColumns +
                               " FROM best_runs b JOIN players p ON p.id = b.player_id, me WHERE b.leaderboard = $1 AND"
                               " NOT " +
                               ahead + " ORDER BY b.score DESC, b.achieved_at, b.run_id LIMIT $3 + 1",
                           params);
  // With rank 5 and span 2, above holds ranks 4 and 3 and is turned round to 3, 4; rest then adds
  // 5, 6 and 7.
  std::vector<BoardRow> rows = Rows(above, myRank - 1, -1);
  std::reverse(rows.begin(), rows.end());
  for (BoardRow& row : Rows(rest, myRank, 1)) rows.push_back(std::move(row));
  return rows;
}

ScoreStore::Counts ScoreStore::CountRuns() {
  // A single statement sees one snapshot, so a run being decided meanwhile cannot be counted in
  // two states. The first figure counts job rows, not runs with status pending.
  DbResult r = db_.Exec(
      "SELECT (SELECT count(*) FROM verify_jobs),"
      " (SELECT count(*) FROM runs WHERE status = 'verified'),"
      " (SELECT count(*) FROM runs WHERE status = 'rejected')");
  return {r.Int(0, 0), r.Int(0, 1), r.Int(0, 2)};
}

}  // namespace scores
