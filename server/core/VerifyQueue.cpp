#include "core/VerifyQueue.h"

#include <random>

namespace scores {

std::optional<VerifyJob> VerifyQueue::Claim(double leaseSeconds) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  const int64_t lease = static_cast<int64_t>(random() >> 1);
  DbResult r = db_.Exec(
      "WITH next AS ("
      "  SELECT run_id FROM verify_jobs WHERE lease_until IS NULL OR lease_until < now()"
      "  ORDER BY run_id LIMIT 1 FOR UPDATE SKIP LOCKED)"
      " UPDATE verify_jobs j SET attempts = j.attempts + 1, lease_owner = $1, lease_token = $2,"
      "   lease_until = now() + make_interval(secs => $3::float8)"
      " FROM next WHERE j.run_id = next.run_id RETURNING j.run_id, j.attempts",
      {DbParam::Text(owner_), DbParam::Int(lease), DbParam::Text(std::to_string(leaseSeconds))});
  if (r.Rows() != 1) return std::nullopt;
  VerifyJob job;
  job.run = r.Int(0, 0);
  job.attempts = static_cast<int>(r.Int(0, 1));
  job.lease = lease;
  DbResult run = db_.Exec("SELECT player_id::text, leaderboard, claimed_score::text, replay FROM runs WHERE id = $1",
                          {DbParam::Int(job.run)}, /*binaryResult=*/true);
  if (run.Rows() != 1) return std::nullopt;
  job.player = run.Text(0, 0);
  job.leaderboard = run.Text(0, 1);
  job.claim = std::stoll(run.Text(0, 2));
  job.replay = run.Bytes(0, 3);
  return job;
}

bool VerifyQueue::Finish(const VerifyJob& job, const VerifyOutcome& outcome) {
  DbTransaction tx(db_);
  DbResult held = db_.Exec("DELETE FROM verify_jobs WHERE run_id = $1 AND lease_token = $2",
                           {DbParam::Int(job.run), DbParam::Int(job.lease)});
  if (held.Affected() != 1) return false;
  DbResult run = db_.Exec(
      "UPDATE runs SET status = $2, score = $3, frames = $4, reason = $5, decided_at = now()"
      " WHERE id = $1 AND status = 'pending' RETURNING player_id, leaderboard, submitted_at",
      {DbParam::Int(job.run), DbParam::Text(outcome.verified ? "verified" : "rejected"),
       outcome.score ? DbParam::Int(*outcome.score) : DbParam::Null(), DbParam::Int(outcome.frames),
       DbParam::Text(outcome.verified ? "" : outcome.reason)});
  if (run.Rows() == 1 && outcome.verified) {
    db_.Exec(
        "INSERT INTO best_runs (leaderboard, player_id, run_id, score, achieved_at)"
        " SELECT leaderboard, player_id, id, score, submitted_at FROM runs WHERE id = $1"
        " ON CONFLICT (leaderboard, player_id) DO UPDATE"
        " SET run_id = EXCLUDED.run_id, score = EXCLUDED.score, achieved_at = EXCLUDED.achieved_at"
        " WHERE EXCLUDED.score > best_runs.score",
        {DbParam::Int(job.run)});
  }
  tx.Commit();
  return true;
}

}  // namespace scores
