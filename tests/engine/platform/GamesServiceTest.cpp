// The games service hands every answer to the main thread, once, between frames.
#include "engine/platform/GamesService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/scene/Engine.h"

namespace {

// Answers every call on a thread of its own, twice over (a careless client).
class ThreadedClient : public eng::GamesServiceClient {
 public:
  // Destroying a std::thread that is still joinable ends the program, so the threads are joined
  // first.
  ~ThreadedClient() override { Join(); }
  void Activate() override { ++activations; }
  // Both answers come from one thread, so true is always given before false and the service should
  // keep the true.
  void Authenticate(eng::SuccessAnswer answer) override {
    threads_.emplace_back([answer] {
      answer(true);
      answer(false);
    });
  }
  // The score and id are stored on the caller's thread before the worker starts, so the test can
  // read them without a lock.
  void ReportScore(int64_t score, const std::string& id, eng::SuccessAnswer answer) override {
    lastScore = score;
    lastId = id;
    threads_.emplace_back([answer] { answer(true); });
  }
  // Answers with a single made-up row, which the test sees as "loaded 1".
  void LoadScores(const std::string&, eng::ScoresAnswer answer) override {
    threads_.emplace_back([answer] { answer({eng::LeaderboardScore{"p", "5", 5, {}, false, 0, false, ""}}); });
  }
  void ShowLeaderboardUI() override { ++screens; }
  // Clearing the list makes a second call harmless: the tests join explicitly and the destructor
  // joins again, and joining a finished std::thread object twice would throw.
  void Join() {
    for (auto& t : threads_) t.join();
    threads_.clear();
  }

  int activations = 0;
  int screens = 0;
  int64_t lastScore = 0;
  std::string lastId;

 private:
  std::vector<std::thread> threads_;
};

TEST(GamesService, AnswersFromAnotherThreadArriveOnceOnTheMainThreadWhenAFrameBegins) {
  eng::Engine engine;
  auto client = std::make_shared<ThreadedClient>();
  eng::GamesService& service = engine.device().gamesService();
  service.SetClient(client);
  const std::thread::id mainThread = std::this_thread::get_id();

  // Needs no lock as long as the service keeps its promise to run callbacks on the main thread
  // only; the recorded thread ids check that promise.
  std::vector<std::pair<std::string, std::thread::id>> answers;
  service.Activate();
  service.Authenticate(
      [&](bool ok) { answers.emplace_back(ok ? "signed in" : "refused", std::this_thread::get_id()); });
  // 2^40: a 64-bit score goes through unchanged.
  service.ReportScore(int64_t{1} << 40, "board",
                      [&](bool ok) { answers.emplace_back(ok ? "taken" : "lost", std::this_thread::get_id()); });
  service.LoadScores("board", [&](std::vector<eng::LeaderboardScore> s) {
    answers.emplace_back("loaded " + std::to_string(s.size()), std::this_thread::get_id());
  });
  service.ShowLeaderboardUI();
  // After this the client has given all its answers, so the empty list below proves they were held
  // back and not merely late, and a single frame is enough to deliver them.
  client->Join();
  EXPECT_TRUE(answers.empty()) << "nothing may run before the engine delivers";
  EXPECT_EQ(client->activations, 1);
  EXPECT_EQ(client->screens, 1);
  EXPECT_EQ(client->lastScore, int64_t{1} << 40);
  EXPECT_EQ(client->lastId, "board");

  engine.Frame(1.0f / 60.0f);
  ASSERT_EQ(answers.size(), 3u);
  std::vector<std::string> texts;
  for (const auto& [text, thread] : answers) {
    texts.push_back(text);
    EXPECT_EQ(thread, mainThread);
  }
  // The threads race, so only the set is fixed; the second sign-in answer is dropped.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"loaded 1", "signed in", "taken"}));
  // A further frame brings nothing, so the surplus sign-in answer was discarded and not just
  // postponed.
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(answers.size(), 3u);
}

// Even with nobody to ask, callbacks do not run inside the call itself: they wait for the next
// frame, just as with a client. No threads race here, so the answers come in the order of the
// calls. A failed load shows up as an empty list.
TEST(GamesService, WithoutAClientEveryCallAnswersAFailureBetweenFrames) {
  eng::Engine engine;
  eng::GamesService& service = engine.device().gamesService();
  std::vector<std::string> answers;
  service.Activate();
  service.ShowLeaderboardUI();
  service.Authenticate([&](bool ok) { answers.push_back(ok ? "in" : "out"); });
  service.ReportScore(3, "b", [&](bool ok) { answers.push_back(ok ? "taken" : "lost"); });
  service.LoadScores("b", [&](std::vector<eng::LeaderboardScore> s) { answers.push_back(std::to_string(s.size())); });
  EXPECT_TRUE(answers.empty());
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(answers, (std::vector<std::string>{"out", "lost", "0"}));
}

TEST(MainThreadQueue, TasksPostedWhileDeliveringWaitForTheNextDelivery) {
  eng::MainThreadQueue queue;
  std::vector<int> ran;
  queue.Post([&] {
    ran.push_back(1);
    queue.Post([&] { ran.push_back(2); });
  });
  // Deliver returns the number of tasks it ran. The inner task was posted during this delivery, so
  // it is not counted and stays pending; a task that keeps posting itself therefore cannot hold up
  // a frame.
  EXPECT_EQ(queue.Deliver(), 1);
  EXPECT_EQ(ran, std::vector<int>{1});
  EXPECT_EQ(queue.Pending(), 1u);
  EXPECT_EQ(queue.Deliver(), 1);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(queue.Deliver(), 0);
}

// A delivery that finds nothing posted returns at once; whatever other threads posted before it
// is delivered, each task once.
TEST(MainThreadQueue, TasksPostedOnOtherThreadsAreDeliveredOnce) {
  eng::MainThreadQueue queue;
  EXPECT_EQ(queue.Deliver(), 0);
  std::atomic<int> ran{0};
  // The rounds repeat the race between posting and delivering, to give different interleavings a
  // chance to occur.
  for (int round = 0; round < 50; ++round) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&] {
        for (int i = 0; i < 10; ++i) queue.Post([&] { ++ran; });
      });
    // Anything from 0 to 40 tasks may be run here, depending on how far the four threads have
    // come.
    int delivered = queue.Deliver();  // may meet some of them on the way
    for (auto& t : threads) t.join();
    // With the threads joined, nothing more can be posted, so this call takes the rest: if the
    // first ran 13, this one must run 27.
    delivered += queue.Deliver();
    EXPECT_EQ(delivered, 40) << round;
    EXPECT_EQ(queue.Deliver(), 0);
    EXPECT_EQ(queue.Pending(), 0u);
  }
  EXPECT_EQ(ran.load(), 50 * 40);
}

// An answer that comes after the engine is gone must not touch freed memory.
TEST(GamesService, AClientThreadMayAnswerAfterTheEngineIsGone) {
  // Held outside the inner block, so the client and its thread outlive the engine.
  auto client = std::make_shared<ThreadedClient>();
  bool ran = false;
  {
    eng::Engine engine;
    engine.device().gamesService().SetClient(client);
    engine.device().gamesService().Authenticate([&](bool) { ran = true; });
  }
  // Waits for the answer, which may have come before or after the engine was destroyed. No frame
  // was run in either case, so the callback must not have been called.
  client->Join();
  EXPECT_FALSE(ran);
}

}  // namespace
