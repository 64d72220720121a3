#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "core/VerifyQueue.h"

namespace scores {

// Plays a job's replay and says whether it proves the claim.
using Verifier = std::function<VerifyOutcome(const VerifyJob&)>;

struct WorkerSettings {
  std::string conninfo;
  std::string owner;          // names this worker in the queue (host:pid)
  double leaseSeconds = 60;   // longer than the verifier's own time cap
  int maxAttempts = 3;        // a job whose workers died this often is rejected, not retried forever
  double idleSeconds = 0.2;   // pause between looks at an empty queue
  double retrySeconds = 1.0;  // pause after the database could not be reached
};

// Takes jobs until `stop` is set, verifies each and records the outcome. A lost database is waited
// for, not fatal. Returns the number of jobs it decided.
int64_t RunVerifyWorker(const WorkerSettings& settings, const Verifier& verify, const std::atomic<bool>& stop);

// One step of the loop: claims one job and decides it. False when the queue had nothing ready.
bool VerifyOne(VerifyQueue& queue, const WorkerSettings& settings, const Verifier& verify);

}  // namespace scores
