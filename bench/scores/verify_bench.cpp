// Verification cost: one 1-minute round (about 3,600 frames of perfect landings), recorded by the
// headless game, played back by the same check the verifiers run. Runs per second here are runs
// per second per verifier process (one core: playbacks in a process run one at a time).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "app/ReplayVerifier.h"

namespace {

const std::string& MinuteReplay() {
  static const std::string bytes = [] {
    const std::string dir = "/tmp/hoplark-verify-bench." + std::to_string(getpid());
    const std::string file = dir + "/minute.bin";
    const std::string cmd = "mkdir -p " + dir + " && HOME=" + dir + " SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null " +
                            HOPLARK_BINARY +
                            " --headless --quiet --autoplay perfect --round-length 64 --rounds 1 --seed 7 --player 1"
                            " --record " +
                            file + " --prefs " + dir + "/prefs >/dev/null";
    if (std::system(cmd.c_str()) != 0) std::abort();
    std::ifstream in(file, std::ios::binary);
    std::string out((std::istreambuf_iterator<char>(in)), {});
    (void)std::system(("rm -rf " + dir).c_str());
    return out;
  }();
  return bytes;
}

void BM_VerifyMinuteRound(benchmark::State& state) {
  const std::string& replay = MinuteReplay();
  int64_t frames = 0;
  for (auto _ : state) {
    const app::ReplayCheck check = app::VerifyReplay(replay);
    if (!check.readable || !check.reason.empty()) state.SkipWithError(check.reason.c_str());
    frames = check.frames;
    benchmark::DoNotOptimize(check.score);
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["replay_bytes"] = static_cast<double>(replay.size());
  state.SetItemsProcessed(state.iterations());  // items/s = runs verified per second
}
BENCHMARK(BM_VerifyMinuteRound)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
