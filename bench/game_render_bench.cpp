// The whole game drawn offscreen while a perfect autoplay plays: uncapped frames per second and
// draw calls per frame at two screen sizes, on this machine's renderer (Mesa llvmpipe here).
// Run: SDL_VIDEODRIVER=offscreen build/release/bench/game_render_bench
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>

#include "app/Autoplayer.h"
#include "app/GameSession.h"
#include "engine/render/RenderSystem.h"

namespace {

void BM_GamePlayFrame(benchmark::State& state) {
  app::SessionOptions options;
  options.width = static_cast<int>(state.range(0));
  options.height = static_cast<int>(state.range(1));
  app::GameSession session(options);
  eng::Engine& engine = session.engine();
  auto* render = engine.AddSystem(std::make_unique<eng::RenderSystem>(engine, eng::RenderTarget::Null));
  if (!render->EnableOffscreen()) {
    state.SkipWithError("no GL context (run with SDL_VIDEODRIVER=offscreen)");
    return;
  }
  app::Autoplayer player(app::AutoplayMode::Perfect, 100000, 1);
  // Into the round first: menu, play button, the first landings.
  for (int i = 0; i < 300; ++i) {
    engine.input().BeginFrame();
    player.Apply(engine);
    engine.Frame(1.0f / 60.0f);
  }
  glFinish();
  int maxDrawCalls = 0, maxQuads = 0;
  for (auto _ : state) {
    engine.input().BeginFrame();
    player.Apply(engine);
    engine.Frame(1.0f / 60.0f);
    glFinish();  // count the rasterising, as presenting would
    maxDrawCalls = std::max(maxDrawCalls, render->lastFrameStats().drawCalls);
    maxQuads = std::max(maxQuads, render->lastFrameStats().quads);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["maxDrawCalls"] = maxDrawCalls;
  state.counters["maxQuads"] = maxQuads;
}
BENCHMARK(BM_GamePlayFrame)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
