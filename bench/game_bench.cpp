// The whole game headless (logic, physics, layout; no drawing): simulation speed during a perfect
// autoplay, per-frame cost, heap allocations per frame between landings, and memory and live
// objects over many rounds. Run a release build: build/release/bench/game_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "app/Autoplayer.h"
#include "app/GameSession.h"
#include "app/RoundWatcher.h"
#include "game/core/Globals.h"
#include "game/gameplay/Player.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Resident memory of this process in kilobytes (VmRSS), or 0 where /proc is missing.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// One step of a game driven by the autoplayer, as the headless runner drives it.
void Step(app::GameSession& session, app::Autoplayer& player) {
  eng::Engine& engine = session.engine();
  engine.input().BeginFrame();
  player.Apply(engine);
  engine.Frame(kDt);
}

// 1,000 perfect landings in one round: frames per second of the whole simulation, the median and
// 99th percentile of one frame, and allocations in frames where nothing starts or lands.
void BM_PerfectAutoplay1000Landings(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    app::GameSession session(app::SessionOptions{});
    app::Autoplayer player(app::AutoplayMode::Perfect, 1000, 1);
    std::vector<double> frameMicros;
    frameMicros.reserve(40000);
    size_t quietFrames = 0, quietAllocations = 0, quietFramesWithAllocations = 0;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    while (game::Globals::scoreLevel < 2000 && frameMicros.size() < 200000) {
      const int scoreBefore = game::Globals::scoreLevel;
      const bool jumpingBefore = game::Globals::player && game::Globals::player->jumpFlag;
      const size_t objectsBefore = session.engine().scene().ObjectCount();
      const size_t allocationsBefore = bench::g_allocations;
      const auto t0 = std::chrono::steady_clock::now();
      Step(session, player);
      const auto t1 = std::chrono::steady_clock::now();
      frameMicros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      const bool jumpingAfter = game::Globals::player && game::Globals::player->jumpFlag;
      // A frame between landings: a jump neither starts nor ends, nothing is scored, and no object
      // is made or destroyed (effects and floating labels come and go after each landing).
      if (game::Globals::gameState == 1 && scoreBefore == game::Globals::scoreLevel && jumpingBefore == jumpingAfter &&
          objectsBefore == session.engine().scene().ObjectCount()) {
        ++quietFrames;
        const size_t made = bench::g_allocations - allocationsBefore;
        quietAllocations += made;
        if (made > 0) ++quietFramesWithAllocations;
      }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    std::sort(frameMicros.begin(), frameMicros.end());
    state.counters["frames"] = static_cast<double>(frameMicros.size());
    state.counters["fps"] = static_cast<double>(frameMicros.size()) / seconds;
    state.counters["frame_median_us"] = frameMicros[frameMicros.size() / 2];
    state.counters["frame_p99_us"] = frameMicros[frameMicros.size() * 99 / 100];
    state.counters["landings"] = game::Globals::scoreLevel >= 2000 ? 1000 : 0;
    state.counters["allocs_per_quiet_frame"] =
        quietFrames ? static_cast<double>(quietAllocations) / static_cast<double>(quietFrames) : 0.0;
    state.counters["quiet_frames_with_allocs"] = static_cast<double>(quietFramesWithAllocations);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PerfectAutoplay1000Landings)->Unit(benchmark::kMillisecond)->Iterations(1);

// 1,000 short rounds: resident memory at round 10 and at round 1,000, and the live object count
// at every return to the menu (it should be the same each time).
void BM_Memory1000Rounds(benchmark::State& state) {
  for (auto _ : state) {
    app::GameSession session(app::SessionOptions{});
    app::Autoplayer player(app::AutoplayMode::Perfect, 3, 1);
    app::RoundWatcher rounds;
    long rssAt10 = 0, rssAt1000 = 0, peak = 0;
    size_t minObjects = SIZE_MAX, maxObjects = 0;
    while (rounds.roundsEnded() < 1000) {
      Step(session, player);
      app::RoundResult result;
      if (!rounds.Update(result)) continue;
      const size_t objects = session.engine().scene().ObjectCount();
      minObjects = std::min(minObjects, objects);
      maxObjects = std::max(maxObjects, objects);
      const long rss = ResidentKb();
      peak = std::max(peak, rss);
      if (result.number == 10) rssAt10 = rss;
      if (result.number == 1000) rssAt1000 = rss;
    }
    state.counters["rss_round10_kb"] = static_cast<double>(rssAt10);
    state.counters["rss_round1000_kb"] = static_cast<double>(rssAt1000);
    state.counters["rss_peak_kb"] = static_cast<double>(peak);
    state.counters["objects_at_menu_min"] = static_cast<double>(minObjects);
    state.counters["objects_at_menu_max"] = static_cast<double>(maxObjects);
  }
}
BENCHMARK(BM_Memory1000Rounds)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
