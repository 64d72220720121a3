#include "core/VerifyWorker.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/Log.h"

namespace scores {
namespace {

void Pause(double seconds, const std::atomic<bool>& stop) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!stop && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

VerifyOutcome Decide(const VerifyJob& job, const WorkerSettings& settings, const Verifier& verify) {
  VerifyOutcome outcome;
  if (job.attempts > settings.maxAttempts) {
    outcome.reason = "verification did not finish in " + std::to_string(settings.maxAttempts) + " attempts";
    return outcome;
  }
  try {
    outcome = verify(job);
  } catch (const std::exception& e) {
    outcome = {};
    outcome.reason = std::string("verification failed: ") + e.what();
  } catch (...) {
    // Nothing may leave a playback while the database thread works on the worker's lists.
    outcome = {};
    outcome.reason = "verification failed";
  }
  return outcome;
}

void Record(VerifyQueue& queue, const VerifyJob& job, const VerifyOutcome& outcome) {
  const bool kept = queue.Finish(job, outcome);
  LogLine("verify run " + std::to_string(job.run) + ": " +
          (!kept              ? std::string("lease lost, left to its new holder")
           : outcome.verified ? "verified"
                              : "rejected (" + outcome.reason + ")"));
}

struct Played {
  VerifyJob job;
  VerifyOutcome outcome;
};

// Records the played jobs in order, each dropped from the list once written, so a lost database
// leaves the rest to be written after it is back (while their leases last).
void RecordAll(VerifyQueue& queue, std::vector<Played>& played, int64_t& decided) {
  while (!played.empty()) {
    Record(queue, played.front().job, played.front().outcome);
    played.erase(played.begin());
    ++decided;
  }
}

// One thread kept for the worker's database work: a thread started per job would cost its
// creation, stack pages and exit on every job.
class DatabaseThread {
 public:
  using Task = std::packaged_task<std::optional<VerifyJob>()>;
  DatabaseThread() : thread_([this] { Loop(); }) {}
  ~DatabaseThread() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  std::future<std::optional<VerifyJob>> Run(std::function<std::optional<VerifyJob>()> work) {
    Task task(std::move(work));
    auto done = task.get_future();
    {
      std::lock_guard lock(mutex_);
      task_ = std::move(task);
    }
    wake_.notify_one();
    return done;
  }

 private:
  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return quit_ || task_.valid(); });
      if (quit_) return;
      Task task = std::move(task_);
      lock.unlock();
      task();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  Task task_;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace

bool VerifyOne(VerifyQueue& queue, const WorkerSettings& settings, const Verifier& verify) {
  std::optional<VerifyJob> job = queue.Claim(settings.leaseSeconds);
  if (!job) return false;
  Record(queue, *job, Decide(*job, settings, verify));
  return true;
}

int64_t RunVerifyWorker(const WorkerSettings& settings, const Verifier& verify, const std::atomic<bool>& stop) {
  // A claim or a decision lost in a database crash is harmless: the job is still there (or back)
  // and is taken again when its lease runs out; the run is still decided and ranked once. So the
  // worker's commits need not wait for the disk.
  DbConnection db(settings.conninfo, "SET synchronous_commit TO off");
  VerifyQueue queue(db, settings.owner);
  // While one replay plays, the database writes the last outcome and leases the next job on a
  // thread of its own, so the core plays replays back to back instead of waiting on round trips.
  // A job taken ahead waits for at most one verification before its own, so it is leased for two.
  const double aheadLease = 2 * settings.leaseSeconds;
  DatabaseThread databaseThread;
  std::optional<VerifyJob> next;
  std::vector<Played> played;
  int64_t decided = 0;
  bool warned = false;
  while (!stop) {
    try {
      if (!next) {
        RecordAll(queue, played, decided);
        next = queue.Claim(aheadLease);
        if (!next) {
          Pause(settings.idleSeconds, stop);
          continue;
        }
      }
      Played now{std::move(*next), {}};
      next.reset();
      std::vector<Played> writing = std::exchange(played, {});
      auto database = databaseThread.Run([&] {
        RecordAll(queue, writing, decided);
        return queue.Claim(aheadLease);
      });
      now.outcome = Decide(now.job, settings, verify);
      try {
        next = database.get();
      } catch (...) {
        played = std::move(writing);
        played.push_back(std::move(now));
        throw;
      }
      played.push_back(std::move(now));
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
  // Stopping: write what was played and give back the job taken ahead; if the database is gone,
  // their leases run out and another worker takes them.
  try {
    RecordAll(queue, played, decided);
    if (next) queue.Release(*next);
  } catch (const std::exception& e) {
    LogLine(std::string("verify: stopped with work unwritten: ") + e.what());
  }
  return decided;
}

}  // namespace scores
