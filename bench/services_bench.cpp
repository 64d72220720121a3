// Cost of the desktop games service on the real file system: a durable report (what a round that
// sets a new best pays on the main thread) and a load of the top ten (the leaderboard screen).
// The scores file lives under $TMPDIR (default /tmp); the reports cost what its fsync costs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/DesktopGamesService.h"
#include "engine/platform/GamesService.h"
#include "engine/scene/Log.h"

namespace {

// A signed-in service over a fresh scores file in its own temporary folder, removed afterwards.
class BenchService {
 public:
  BenchService() {
    std::string pattern = (std::filesystem::temp_directory_path() / "scores-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) folder_ = pattern;
    log_.SetEcho(false);
    service_ = SignIn("bench");
  }
  std::unique_ptr<eng::DesktopGamesService> SignIn(const std::string& player) {
    auto service = std::make_unique<eng::DesktopGamesService>(folder_ + "/prefs.scores.sqlite", player, log_);
    service->Activate();
    service->Authenticate(nullptr);
    return service;
  }
  ~BenchService() {
    service_.reset();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  eng::DesktopGamesService& operator*() { return *service_; }

 private:
  std::string folder_;
  eng::Log log_;
  std::unique_ptr<eng::DesktopGamesService> service_;
};

void BM_ReportNewBest(benchmark::State& state) {
  BenchService service;
  int64_t score = 0;
  for (auto _ : state) {
    bool ok = false;
    (*service).ReportScore(++score, "board", [&](bool taken) { ok = taken; });
    if (!ok) state.SkipWithError("report failed");
  }
}
BENCHMARK(BM_ReportNewBest)->Unit(benchmark::kMicrosecond);

void BM_LoadTopTen(benchmark::State& state) {
  BenchService service;
  // Fifty players on the board; the load returns the best ten.
  for (int i = 0; i < 50; ++i) service.SignIn("p" + std::to_string(i))->ReportScore(i, "board", nullptr);
  for (auto _ : state) {
    size_t n = 0;
    (*service).LoadScores("board", [&](std::vector<eng::LeaderboardScore> scores) { n = scores.size(); });
    if (n != 10) state.SkipWithError("expected the top ten");
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_LoadTopTen)->Unit(benchmark::kMicrosecond);

// The handover every answer takes: post from the client, deliver between frames.
void BM_AnswerHandover(benchmark::State& state) {
  auto queue = std::make_shared<eng::MainThreadQueue>();
  eng::GamesService service(queue);
  int answers = 0;
  for (auto _ : state) {
    service.Authenticate([&](bool) { ++answers; });
    queue->Deliver();
  }
  benchmark::DoNotOptimize(answers);
}
BENCHMARK(BM_AnswerHandover);

}  // namespace

BENCHMARK_MAIN();
