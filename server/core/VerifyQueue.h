#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/Db.h"

namespace scores {

// A leased verification job: the run and what its replay must prove.
struct VerifyJob {
  int64_t run = 0;
  int attempts = 0;   // counting this one
  int64_t lease = 0;  // the token that proves the lease is still this worker's
  std::string player;
  std::string leaderboard;
  int64_t claim = 0;
  std::string replay;
};

struct VerifyOutcome {
  bool verified = false;
  std::optional<int64_t> score;  // the score the replay reached, when it could be played
  int64_t frames = 0;
  std::string reason;  // why a rejected run was rejected
};

// The verification queue in PostgreSQL. Any number of workers on any machines take jobs with
// FOR UPDATE SKIP LOCKED, each under a lease: a worker that dies holds its job only until the lease
// runs out. A run is decided, and ranked, at most once: the decision is written only while the run
// is still pending and only by the worker whose lease is current.
class VerifyQueue {
 public:
  VerifyQueue(DbConnection& db, std::string owner) : db_(db), owner_(std::move(owner)) {}

  // The oldest job that nobody holds (or whose lease ran out), now leased to this worker.
  std::optional<VerifyJob> Claim(double leaseSeconds);
  // Writes the outcome, ranks a verified run if it beats the player's best, and removes the job.
  // False when the lease was lost to another worker (nothing is written then).
  bool Finish(const VerifyJob& job, const VerifyOutcome& outcome);
  // Gives back a job taken but never played (a worker stopping with one taken ahead): free at once
  // for any worker, and the attempt is not counted against it.
  void Release(const VerifyJob& job);

 private:
  DbConnection& db_;
  std::string owner_;
};

}  // namespace scores
