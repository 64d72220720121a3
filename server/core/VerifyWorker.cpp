#include "core/VerifyWorker.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "core/Log.h"

namespace scores {
namespace {

void Pause(double seconds, const std::atomic<bool>& stop) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!stop && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace

bool VerifyOne(VerifyQueue& queue, const WorkerSettings& settings, const Verifier& verify) {
  std::optional<VerifyJob> job = queue.Claim(settings.leaseSeconds);
  if (!job) return false;
  VerifyOutcome outcome;
  if (job->attempts > settings.maxAttempts) {
    outcome.reason = "verification did not finish in " + std::to_string(settings.maxAttempts) + " attempts";
  } else {
    try {
      outcome = verify(*job);
    } catch (const std::exception& e) {
      outcome = {};
      outcome.reason = std::string("verification failed: ") + e.what();
    }
  }
  const bool kept = queue.Finish(*job, outcome);
  LogLine("verify run " + std::to_string(job->run) + ": " +
          (!kept              ? std::string("lease lost, left to its new holder")
           : outcome.verified ? "verified"
                              : "rejected (" + outcome.reason + ")"));
  return true;
}

int64_t RunVerifyWorker(const WorkerSettings& settings, const Verifier& verify, const std::atomic<bool>& stop) {
  // A claim or a decision lost in a database crash is harmless: the job is still there (or back)
  // and is taken again when its lease runs out; the run is still decided and ranked once. So the
  // worker's commits need not wait for the disk.
  DbConnection db(settings.conninfo, "SET synchronous_commit TO off");
  VerifyQueue queue(db, settings.owner);
  int64_t decided = 0;
  bool warned = false;
  while (!stop) {
    try {
      if (VerifyOne(queue, settings, verify)) {
        ++decided;
      } else {
        Pause(settings.idleSeconds, stop);
      }
      warned = false;
    } catch (const DbUnavailable& e) {
      if (!warned) LogLine("verify: database unavailable, waiting");
      warned = true;
      Pause(settings.retrySeconds, stop);
    } catch (const DbError& e) {
      LogLine(std::string("verify: database error: ") + e.what());
      Pause(settings.retrySeconds, stop);
    }
  }
  return decided;
}

}  // namespace scores
