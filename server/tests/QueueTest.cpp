// The verification queue and the board over a real PostgreSQL database of the test's own.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "FakeReplay.h"
#include "TestService.h"
#include "core/Migrations.h"
#include "core/ScoreStore.h"
#include "core/VerifyWorker.h"

namespace scores {
namespace {

using test::CheckFakeReplay;
using test::FakeReplay;

// GoogleTest builds a new fixture for each test, so no rows carry over. Member order matters: the
// database must exist before the connection opens and outlive it, since members are destroyed in
// reverse order, and the store works over that same connection.
class QueueTest : public ::testing::Test {
 protected:
  test::TestDatabase database;
  DbConnection db{database.conninfo()};
  ScoreStore store{db};
  // Only the connection string and owner are set. The rest keep the defaults of WorkerSettings,
  // and the retry test depends on one of them, maxAttempts.
  WorkerSettings settings = [this] {
    WorkerSettings s;
    s.conninfo = database.conninfo();
    s.owner = "test";
    return s;
  }();

  // The replay is built from the same player and claim as the submission, so these runs verify.
  // Tests that need a mismatch call store.Submit themselves.
  std::string Submit(const std::string& player, long long claim, const std::string& board = "best") {
    return store.Submit(player, board, claim, FakeReplay(player, claim)).run;
  }
  // Works through the queue on the calling thread. VerifyOne returns true for rejected jobs too,
  // so the loop ends only when there is no job left to take.
  void Drain() {
    VerifyQueue q(db, "drain");
    while (VerifyOne(q, settings, CheckFakeReplay)) {
    }
  }
  // The lookup result is dereferenced unchecked, so pass only an id that a submission returned.
  std::string Status(const std::string& run) { return store.Run(std::stoll(run))->status; }
  // Sixty jobs of ten players, decided by `work` with a verifier that counts its calls: each job
  // exactly once, every outcome written, each player's best (their last, highest claim) ranked.
  void ExpectSixtyJobsDecidedOnce(const std::function<void(const Verifier&)>& work) {
    std::vector<std::string> players;
    for (int i = 0; i < 10; ++i) players.push_back(store.AddPlayer("W" + std::to_string(i)).player);
    // Claims run from 100 to 159. The first player gets 100, 110 up to 150 and the tenth 109 up to
    // 159, so the ten best scores are exactly 150 to 159.
    for (int i = 0; i < 60; ++i) Submit(players[static_cast<size_t>(i % 10)], 100 + i);
    std::mutex mutex;
    std::map<int64_t, int> calls;
    // The verifier captures locals of this method by reference, so `work` must join its threads
    // before it returns. The counts below are then read without the lock.
    work([&](const VerifyJob& job) {
      {
        // Workers call this from several threads at once. The inner scope drops the lock before
        // the replay is checked, so the verifications themselves can still overlap.
        std::lock_guard lock(mutex);
        ++calls[job.run];
      }
      return CheckFakeReplay(job);
    });
    EXPECT_EQ(calls.size(), 60u);
    // The size check shows that no job was missed; this one shows that none was verified twice.
    for (const auto& [run, n] : calls) EXPECT_EQ(n, 1) << run;
    EXPECT_EQ(db.Exec("SELECT count(*) FROM runs WHERE status = 'verified'").Int(0, 0), 60);
    // Deciding a run removes its row from verify_jobs, while the row in runs stays and carries the
    // outcome.
    EXPECT_EQ(db.Exec("SELECT count(*) FROM verify_jobs").Int(0, 0), 0);
    const auto top = store.Top("best", 100);
    ASSERT_EQ(top.size(), 10u);
    EXPECT_EQ(top[0].score, 159);
    EXPECT_EQ(top[9].score, 150);
  }
};

TEST_F(QueueTest, MigrationsAreRecordedOnceAndRerunsChangeNothing) {
  EXPECT_EQ(ApplyMigrations(db), LatestSchemaVersion());
  EXPECT_EQ(ApplyMigrations(db), LatestSchemaVersion());
  // There is one row per version, so a rerun that recorded a migration again would push the count
  // above the latest version.
  EXPECT_EQ(db.Exec("SELECT count(*) FROM schema_migrations").Int(0, 0), LatestSchemaVersion());
}

TEST_F(QueueTest, TheSameSubmissionIsOneRunAndAnyChangeIsAnother) {
  const std::string ann = store.AddPlayer("Ann").player, bob = store.AddPlayer("Bob").player;
  const Submission first = store.Submit(ann, "best", 7, FakeReplay(ann, 7));
  EXPECT_TRUE(first.created);
  const Submission again = store.Submit(ann, "best", 7, FakeReplay(ann, 7));
  EXPECT_FALSE(again.created);
  EXPECT_EQ(again.run, first.run);
  // Each of the next three calls changes one field and keeps Ann's replay of 7, so that field
  // alone must make the run distinct. Nothing is verified here, so the mismatched replays don't
  // matter.
  EXPECT_NE(store.Submit(ann, "best", 8, FakeReplay(ann, 7)).run, first.run);    // another claim
  EXPECT_NE(store.Submit(ann, "weekly", 7, FakeReplay(ann, 7)).run, first.run);  // another board
  EXPECT_NE(store.Submit(bob, "best", 7, FakeReplay(ann, 7)).run, first.run);    // another player
  // Five submissions were made and one was a repeat, which must not queue a second job.
  EXPECT_EQ(db.Exec("SELECT count(*) FROM verify_jobs").Int(0, 0), 4);
}

TEST_F(QueueTest, WorkersTakeTheOldestFreeJobAndSkipHeldOnes) {
  const std::string p = store.AddPlayer("P").player;
  const std::string r1 = Submit(p, 1), r2 = Submit(p, 2), r3 = Submit(p, 3);
  // The second queue needs its own connection, so that the two claim as separate database
  // sessions.
  DbConnection other(database.conninfo());
  VerifyQueue a(db, "a"), b(other, "b");
  // The claims run left to right, and the first queue ends up holding two leases at once. Oldest
  // first therefore has to hold across workers, not just within one.
  const auto j1 = a.Claim(60), j2 = b.Claim(60), j3 = a.Claim(60);
  ASSERT_TRUE(j1 && j2 && j3);
  EXPECT_EQ(std::to_string(j1->run), r1);
  EXPECT_EQ(std::to_string(j2->run), r2);
  EXPECT_EQ(std::to_string(j3->run), r3);
  EXPECT_EQ(j2->replay, FakeReplay(p, 2));
  EXPECT_EQ(j2->player, p);
  EXPECT_EQ(j2->claim, 2);
  // All three jobs are leased for 60 seconds, so a further claim comes back empty instead of
  // sharing one.
  EXPECT_FALSE(b.Claim(60));
}

TEST_F(QueueTest, AnExpiredLeaseIsTakenOverAndTheLateWorkerWritesNothing) {
  const std::string p = store.AddPlayer("P").player;
  const std::string run = Submit(p, 10);
  DbConnection other(database.conninfo());
  VerifyQueue slow(db, "slow"), quick(other, "quick");
  // The lease lasts one second and the sleep below 1.3, which leaves 0.3 seconds of margin. A
  // shorter lease could run out before the check that it is still held.
  const auto stale = slow.Claim(1.0);
  ASSERT_TRUE(stale);
  EXPECT_FALSE(quick.Claim(60));  // still held
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  const auto fresh = quick.Claim(60);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->run, stale->run);
  // Attempts count claims, not finished verifications: one for the slow worker and one for the
  // quick one.
  EXPECT_EQ(fresh->attempts, 2);
  EXPECT_TRUE(quick.Finish(*fresh, CheckFakeReplay(*fresh)));
  // The first worker comes back with a different outcome: its lease is gone, nothing changes.
  VerifyOutcome late;
  late.reason = "late";
  // Finish goes by the lease that the job was claimed under, so the stale copy is refused although
  // it names the same run.
  EXPECT_FALSE(slow.Finish(*stale, late));
  const auto info = store.Run(std::stoll(run));
  EXPECT_EQ(info->status, "verified");
  EXPECT_EQ(info->reason, "");
  EXPECT_EQ(store.Top("best", 10).size(), 1u);
}

TEST_F(QueueTest, ParallelWorkersDecideEveryJobExactlyOnce) {
  ExpectSixtyJobsDecidedOnce([&](const Verifier& counting) {
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
      // The worker number is captured by value because the loop variable changes while the threads
      // start. Each thread opens its own connection, so the claims really compete.
      workers.emplace_back([&, w] {
        DbConnection mine(database.conninfo());
        VerifyQueue q(mine, "w" + std::to_string(w));
        // A worker may leave while others still hold jobs. Those are finished by their holders,
        // and the joins below wait for that.
        while (VerifyOne(q, settings, counting)) {
        }
      });
    }
    for (std::thread& t : workers) t.join();
  });
}

TEST_F(QueueTest, WorkersPlayingAheadDecideEveryJobOnceAndWriteEveryOutcome) {
  ExpectSixtyJobsDecidedOnce([&](const Verifier& counting) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w) {
      workers.emplace_back([&, w] {
        // Each worker gets its own copy of the settings, so that the owners differ. The short idle
        // time keeps an empty queue from slowing the test.
        WorkerSettings mine = settings;
        mine.owner = "ahead" + std::to_string(w);
        mine.idleSeconds = 0.02;
        RunVerifyWorker(mine, counting, stop);
      });
    }
    // The last job each worker played is written once nothing more is taken.
    for (int i = 0; i < 1500 && db.Exec("SELECT count(*) FROM runs WHERE status = 'verified'").Int(0, 0) < 60; ++i) {
      // The wait is bounded at 1500 rounds of 20 ms, about 30 seconds. After that the test goes on
      // and fails on the counts instead of hanging.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Stop only after the outcomes are in: a stopping worker gives back jobs it has taken but not
    // played, which would leave runs pending.
    stop = true;
    for (std::thread& t : workers) t.join();
  });
}

TEST_F(QueueTest, AStoppingWorkerWritesWhatItPlayedAndGivesBackTheJobItTookAhead) {
  const std::string p = store.AddPlayer("P").player;
  const std::string first = Submit(p, 1), second = Submit(p, 2);
  std::atomic<bool> stop{false};
  int played = 0;
  // This runs on the test's own thread and returns because the verifier sets the stop flag during
  // the first job.
  RunVerifyWorker(
      settings,
      [&](const VerifyJob& job) {
        ++played;
        stop = true;  // asked to stop while the next job is being taken
        return CheckFakeReplay(job);
      },
      stop);
  EXPECT_EQ(played, 1);
  EXPECT_EQ(Status(first), "verified");
  EXPECT_EQ(Status(second), "pending");
  // Free at once, and not counted as an attempt.
  bool called = false;
  VerifyQueue other(db, "other");
  EXPECT_TRUE(VerifyOne(other, settings, [&](const VerifyJob& job) {
    called = true;
    EXPECT_EQ(job.attempts, 1);
    return CheckFakeReplay(job);
  }));
  // Without this check, the expectation inside the verifier could pass by never running.
  EXPECT_TRUE(called);
  EXPECT_EQ(Status(second), "verified");
}

TEST_F(QueueTest, AJobWhoseWorkersKeepDyingIsRejectedNotRetriedForever) {
  const std::string p = store.AddPlayer("P").player;
  const std::string run = Submit(p, 5);
  VerifyQueue q(db, "dying");
  for (int i = 0; i < settings.maxAttempts; ++i) {
    // The 10 ms lease has run out by the end of the 30 ms sleep, so the next claim takes the same
    // job again and uses up another attempt.
    ASSERT_TRUE(q.Claim(0.01));  // and never finished, as if the worker died
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  bool called = false;
  // With the attempts spent, VerifyOne rejects the job without calling the verifier, yet returns
  // true because it did settle a job.
  EXPECT_TRUE(VerifyOne(q, settings, [&](const VerifyJob& j) {
    called = true;
    return CheckFakeReplay(j);
  }));
  EXPECT_FALSE(called);
  const auto info = store.Run(std::stoll(run));
  EXPECT_EQ(info->status, "rejected");
  // The 3 is the default of maxAttempts written out, so changing that default breaks this text
  // although the loop above adapts.
  EXPECT_EQ(info->reason, "verification did not finish in 3 attempts");
}

TEST_F(QueueTest, RejectedRunsKeepTheirReasonAndAreNeverRanked) {
  const std::string ann = store.AddPlayer("Ann").player, eve = store.AddPlayer("Eve").player;
  const std::string forged = store.Submit(ann, "best", 99, FakeReplay(ann, 12)).run;
  const std::string stolen = store.Submit(eve, "best", 12, FakeReplay(ann, 12)).run;
  const std::string honest = Submit(ann, 12);
  const std::string throws = store.Submit(eve, "best", 1, "player=").run;
  Drain();
  EXPECT_EQ(store.Run(std::stoll(forged))->reason, "replay reaches 12, not the claimed 99");
  // A rejected run still records the score its replay reached, 12, and not the claimed 99.
  EXPECT_EQ(store.Run(std::stoll(forged))->score, 12);
  EXPECT_EQ(store.Run(std::stoll(stolen))->reason, "replay was played by another player");
  EXPECT_EQ(store.Run(std::stoll(throws))->reason, "replay is unreadable");
  EXPECT_EQ(Status(honest), "verified");
  const auto top = store.Top("best", 10);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].player, ann);
  EXPECT_EQ(top[0].run, honest);
  EXPECT_EQ(top[0].score, 12);
}

TEST_F(QueueTest, ABoardHoldsEachPlayersBestInOrderAndTiesGoToTheEarlierRun) {
  // Scores by player, submitted in this order; the best of each counts once.
  const std::vector<std::pair<std::string, long long>> runs = {{"Ann", 30}, {"Bob", 50}, {"Cid", 30}, {"Ann", 40},
                                                               {"Dee", 10}, {"Eve", 60}, {"Bob", 20}, {"Fay", 30}};
  std::map<std::string, std::string> ids;
  for (const auto& [name, score] : runs) {
    // A player is added only at the first appearance of the name, so Ann's and Bob's second runs
    // belong to the same players.
    if (!ids.count(name)) ids[name] = store.AddPlayer(name).player;
    Submit(ids[name], score);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // distinct submission times
  }
  Drain();
  const auto top = store.Top("best", 100);
  std::vector<std::string> order;
  for (const BoardRow& r : top) order.push_back(r.name + ":" + std::to_string(r.score) + "#" + std::to_string(r.rank));
  // Ann's later 40 replaces her 30, while Bob's later 20 leaves his 50. Cid and Fay tie at 30 but
  // get ranks 4 and 5, as ranks are not shared.
  EXPECT_EQ(order, (std::vector<std::string>{"Eve:60#1", "Bob:50#2", "Ann:40#3", "Cid:30#4", "Fay:30#5", "Dee:10#6"}));
  EXPECT_EQ(store.Top("best", 2).size(), 2u);
  EXPECT_TRUE(store.Top("other", 10).empty());

  const auto around = store.Around("best", std::stoll(ids["Cid"]), 1);
  order.clear();
  for (const BoardRow& r : around) order.push_back(r.name + "#" + std::to_string(r.rank));
  EXPECT_EQ(order, (std::vector<std::string>{"Ann#3", "Cid#4", "Fay#5"}));
  // The window is cut at the ends of the board, not shifted: two either side of rank 1 gives ranks
  // 1 to 3, and around rank 6 it gives 4 to 6.
  const auto first = store.Around("best", std::stoll(ids["Eve"]), 2);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].name, "Eve");
  EXPECT_EQ(first[2].rank, 3);
  const auto last = store.Around("best", std::stoll(ids["Dee"]), 2);
  ASSERT_EQ(last.size(), 3u);
  EXPECT_EQ(last[2].name, "Dee");
  EXPECT_EQ(last[2].rank, 6);
  // A player id that is not on the board yields no rows rather than an error.
  EXPECT_TRUE(store.Around("best", 999999, 2).empty());
}

TEST_F(QueueTest, NamesWithQuotesAndSqlAreStoredLiterally) {
  // The name has 33 characters, over the 24 that CheckPlayerName allows, so this test relies on
  // AddPlayer storing names without that limit.
  const std::string name = "Robert'); DROP TABLE players;--\"\\";
  const std::string p = store.AddPlayer(name).player;
  Submit(p, 3);
  Drain();
  const auto top = store.Top("best", 10);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].name, name);
}

}  // namespace
}  // namespace scores
