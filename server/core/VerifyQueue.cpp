/*
 * Leases verification jobs out of PostgreSQL and settles them. Claim stamps a job with a fresh
 * random token and counts the attempt; the job then goes back through either Finish, which deletes
 * it and decides the run, or Release, which frees it. Both match on that token, so a worker whose
 * job was leased again changes nothing.
 */
#include "core/VerifyQueue.h"

#include <random>

namespace scores {

std::optional<VerifyJob> VerifyQueue::Claim(double leaseSeconds) {
  // Each thread seeds a generator of its own once, so no lock is needed.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  // The shift clears the top bit, so the token fits a non-negative int64_t.
  const int64_t lease = static_cast<int64_t>(random() >> 1);
  // One statement: take the job and read what its replay must prove.
  DbResult r = db_.Exec(
      "WITH next AS ("
      "  SELECT run_id FROM verify_jobs WHERE lease_until IS NULL OR lease_until < now()"
      "  ORDER BY run_id LIMIT 1 FOR UPDATE SKIP LOCKED),"
      " taken AS ("
      "  UPDATE verify_jobs j SET attempts = j.attempts + 1, lease_owner = $1, lease_token = $2,"
      "    lease_until = now() + make_interval(secs => $3::float8)"
      "  FROM next WHERE j.run_id = next.run_id RETURNING j.run_id, j.attempts)"
      " SELECT t.run_id::text, t.attempts::text, r.player_id::text, r.leaderboard, r.claimed_score::text, r.replay"
      " FROM taken t JOIN runs r ON r.id = t.run_id",
      {DbParam::Text(owner_), DbParam::Int(lease), DbParam::Text(std::to_string(leaseSeconds))},
      /*binaryResult=*/true);
  // No row means that no job is free or expired, or that other claims have those locked at this
  // moment.
  if (r.Rows() != 1) return std::nullopt;
  VerifyJob job;
  job.run = std::stoll(r.Text(0, 0));
  job.attempts = std::stoi(r.Text(0, 1));
  job.lease = lease;
  job.player = r.Text(0, 2);
  job.leaderboard = r.Text(0, 3);
  job.claim = std::stoll(r.Text(0, 4));
  // The result is binary so that the replay arrives as raw bytes; the ::text casts in the query
  // keep the numbers readable as digits.
  job.replay = r.Bytes(0, 5);
  return job;
}

bool VerifyQueue::Finish(const VerifyJob& job, const VerifyOutcome& outcome) {
  // One statement, so one transaction: the job goes only if the lease is still ours, the run is
  // decided only while pending, and only a run decided here can raise the player's best.
  DbResult r = db_.Exec(
      "WITH held AS (DELETE FROM verify_jobs WHERE run_id = $1 AND lease_token = $2 RETURNING run_id),"
      " decided AS ("
      "  UPDATE runs SET status = $3, score = $4, frames = $5, reason = $6, decided_at = now()"
      "  FROM held WHERE runs.id = held.run_id AND runs.status = 'pending'"
      "  RETURNING runs.id, runs.leaderboard, runs.player_id, runs.score, runs.submitted_at, runs.status),"
      " ranked AS ("
      "  INSERT INTO best_runs (leaderboard, player_id, run_id, score, achieved_at)"
      "  SELECT leaderboard, player_id, id, score, submitted_at FROM decided WHERE status = 'verified'"
      "  ON CONFLICT (leaderboard, player_id) DO UPDATE"
      "  SET run_id = EXCLUDED.run_id, score = EXCLUDED.score, achieved_at = EXCLUDED.achieved_at"
      "  WHERE EXCLUDED.score > best_runs.score RETURNING 1)"
      " SELECT (SELECT count(*) FROM held), (SELECT count(*) FROM ranked)",
      {DbParam::Int(job.run), DbParam::Int(job.lease), DbParam::Text(outcome.verified ? "verified" : "rejected"),
       outcome.score ? DbParam::Int(*outcome.score) : DbParam::Null(), DbParam::Int(outcome.frames),
       DbParam::Text(outcome.verified ? "" : outcome.reason)});
  // Counts the deleted job, not the ranking: a verified run that does not beat the player's best
  // still returns true.
  return r.Int(0, 0) == 1;
}

void VerifyQueue::Release(const VerifyJob& job) {
  // Taking one attempt off undoes the one Claim added.
  db_.Exec(
      "UPDATE verify_jobs SET attempts = attempts - 1, lease_owner = NULL, lease_token = NULL, lease_until = NULL"
      " WHERE run_id = $1 AND lease_token = $2",
      {DbParam::Int(job.run), DbParam::Int(job.lease)});
}

}  // namespace scores
