// Faults the service must live through: a verifier killed mid-job, PostgreSQL restarted under load.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "FakeReplay.h"
#include "TestService.h"
#include "core/ScoreStore.h"
#include "core/VerifyWorker.h"

namespace scores {
namespace {

using test::CheckFakeReplay;
using test::FakeReplay;

// A forked worker takes the job on a three-second lease and is killed while checking it; the
// parent then polls the same queue until the lease has run out and the job is its own.
TEST(VerifierKilled, ItsJobIsTakenOverWhenTheLeaseRunsOutAndRankedOnce) {
  test::TestDatabase database;
  DbConnection db(database.conninfo());
  ScoreStore store(db);
  const std::string p = store.AddPlayer("P").player;
  const std::string run = store.Submit(p, "best", 21, FakeReplay(p, 21)).run;

  // The child writes one byte from inside its check, so the parent's read returns only once the
  // job is really taken.
  int pipeFd[2];
  ASSERT_EQ(pipe(pipeFd), 0);
  const pid_t child = fork();
  if (child == 0) {
    // A worker process that takes the job and then hangs in the middle of it until it is killed.
    WorkerSettings s;
    // The child needs a connection of its own: the one in db was copied by fork and still belongs
    // to the parent. The survivor below sets no conninfo because its queue works on db.
    s.conninfo = database.conninfo();
    s.owner = "doomed";
    s.leaseSeconds = 3;
    std::atomic<bool> stop{false};
    RunVerifyWorker(
        s,
        [&](const VerifyJob&) -> VerifyOutcome {
          (void)!write(pipeFd[1], "x", 1);
          // pause returns after a handled signal, hence the loop.
          for (;;) pause();
        },
        stop);
    // Leaves without running destructors or the rest of gtest, which belong to the parent.
    _exit(0);
  }
  char got = 0;
  ASSERT_EQ(read(pipeFd[0], &got, 1), 1);
  close(pipeFd[0]);
  close(pipeFd[1]);
  // SIGKILL cannot be caught, so the worker has no chance to hand the job back; waitpid makes sure
  // it is gone before the checks go on.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);

  EXPECT_EQ(store.Run(std::stoll(run))->status, "pending");
  WorkerSettings s;
  s.owner = "survivor";
  VerifyQueue q(db, s.owner);
  // Nothing to take while the dead worker's lease lasts, then the job.
  EXPECT_FALSE(VerifyOne(q, s, CheckFakeReplay));
  bool taken = false;
  // 200 waits of 50 ms give at least 10 seconds, well past the lease of 3.
  for (int i = 0; i < 200 && !taken; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    taken = VerifyOne(q, s, CheckFakeReplay);
  }
  ASSERT_TRUE(taken);
  EXPECT_EQ(store.Run(std::stoll(run))->status, "verified");
  EXPECT_EQ(db.Exec("SELECT count(*) FROM best_runs").Int(0, 0), 1);
  EXPECT_EQ(db.Exec("SELECT count(*) FROM verify_jobs").Int(0, 0), 0);
  EXPECT_FALSE(VerifyOne(q, s, CheckFakeReplay));
}

// pg_ctl refuses to run as root, so root switches to the postgres user. Fast mode cuts open
// sessions instead of waiting for them, and -w returns only when the action is complete.
void PgCtl(const std::string& action) {
  const std::string state = test::ClusterState();
  const std::string asPg = getuid() == 0 ? "runuser -u postgres -- " : "";
  const std::string cmd = asPg + "/usr/lib/postgresql/15/bin/pg_ctl -D '" + state + "/pg' -l '" + state +
                          "/pg/server.log' -m fast -w " + action + " >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

TEST(DatabaseRestart, RequestsBetweenGet503AndRetriedSubmissionsAllLand) {
  test::TestDatabase database;
  test::ScoresProcess server("serve", database.conninfo(), {"--address-rate", "0", "--submit-rate", "0"});
  ASSERT_TRUE(server.WaitListening());
  httplib::Client setup("127.0.0.1", server.port());
  const test::Player ann = test::Register(setup, "Ann");

  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::set<int> statuses;
  std::atomic<int> unavailable{0}, delivered{0}, notDelivered{0};
  std::vector<std::thread> load;
  for (int t = 0; t < 4; ++t) {
    load.emplace_back([&, t] {
      httplib::Client http("127.0.0.1", server.port());
      http.set_read_timeout(5);
      for (int i = 0; !stop; ++i) {
        // Gives each submission its own claim, so a repeat can be told from a new run: thread 2 at
        // i = 3 claims 200003.
        const long long claim = t * 100000 + i;
        // Like the game's outbox: a submission is sent again until it is taken.
        bool done = false;
        // At least 10 seconds of retries outlast the outage. The loop does not look at stop, so a
        // submission already begun is seen through before the thread ends.
        for (int attempt = 0; attempt < 200 && !done; ++attempt) {
          const auto res = http.Post("/v1/runs", test::Bearer(ann.token),
                                     test::SubmitBody("best", claim, FakeReplay(ann.id, claim)), "application/json");
          // -1 stands for no answer at all, which the exact set of statuses below does not admit.
          const int status = res ? res->status : -1;
          {
            std::lock_guard lock(mutex);
            statuses.insert(status);
          }
          if (status == 202) done = true;
          else {
            if (status == 503) ++unavailable;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
        }
        ++(done ? delivered : notDelivered);
        const auto top = http.Get("/v1/leaderboards/best/top");
        std::lock_guard lock(mutex);
        statuses.insert(top ? top->status : -1);
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  PgCtl("stop");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  PgCtl("start");
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  stop = true;
  for (std::thread& t : load) t.join();

  // Shows that the load really met the outage; otherwise the other checks could pass without
  // testing anything.
  EXPECT_GT(unavailable.load(), 0);
  EXPECT_EQ(notDelivered.load(), 0);
  EXPECT_EQ(statuses, (std::set<int>{200, 202, 503}));
  DbConnection db(database.conninfo());
  // One row per accepted submission: none lost over the restart, and none stored twice by a
  // resend.
  EXPECT_EQ(db.Exec("SELECT count(*) FROM runs").Int(0, 0), delivered.load());
  EXPECT_EQ(setup.Get("/healthz")->status, 200);
}

}  // namespace
}  // namespace scores
