#pragma once
// A games-service client whose answers a test controls: at once, held until the test releases
// them (a slow service), never (a silent one), or from another thread.
#include <memory>
#include <thread>
#include <vector>

#include "app/GameSession.h"
#include "engine/platform/GamesServiceClient.h"

namespace gametest {

class FakeGamesClient : public eng::GamesServiceClient {
 public:
  enum class Mode { AtOnce, Held, Never, OtherThread };

  Mode mode = Mode::AtOnce;
  bool signInOk = true;
  bool reportOk = true;
  std::vector<eng::LeaderboardScore> scores;

  int activations = 0;
  int screens = 0;
  std::vector<std::pair<int64_t, std::string>> reports;

  ~FakeGamesClient() override { JoinThreads(); }

  void Activate() override { ++activations; }
  void Authenticate(eng::SuccessAnswer answer) override {
    Answer([answer, ok = signInOk] { answer(ok); });
  }
  void ReportScore(int64_t score, const std::string& id, eng::SuccessAnswer answer) override {
    reports.emplace_back(score, id);
    Answer([answer, ok = reportOk] { answer(ok); });
  }
  void LoadScores(const std::string&, eng::ScoresAnswer answer) override {
    Answer([answer, list = scores] { answer(list); });
  }
  void ShowLeaderboardUI() override { ++screens; }
  bool Offline() const override { return offline; }
  void LoadReplay(const std::string& run, std::function<void(std::string)> answer) override {
    replaysAsked.push_back(run);
    Answer([answer, run] { answer("replay of " + run); });
  }
  bool offline = false;
  std::vector<std::string> replaysAsked;

  // Gives the held answers now (the slow service finally answers).
  void ReleaseHeld() {
    auto due = std::move(held_);
    held_.clear();
    for (auto& a : due) a();
  }
  void JoinThreads() {
    for (auto& t : threads_) t.join();
    threads_.clear();
  }

 private:
  void Answer(std::function<void()> a) {
    switch (mode) {
      case Mode::AtOnce: a(); break;
      case Mode::Held: held_.push_back(std::move(a)); break;
      case Mode::Never: break;
      case Mode::OtherThread: threads_.emplace_back(std::move(a)); break;
    }
  }

  std::vector<std::function<void()>> held_;
  std::vector<std::thread> threads_;
};

// Options for a launch with `client` as the games service.
inline app::SessionOptions WithClient(app::SessionOptions options, std::shared_ptr<FakeGamesClient> client) {
  options.configure = [client](eng::Engine& engine) { engine.device().gamesService().SetClient(client); };
  return options;
}

}  // namespace gametest
