// Blurred objects made and dropped 1,000 times on the GPU: live GL textures and framebuffers and
// the heap in use before and after, which must not grow; plus the cost of one frame of the blur
// effect. Run: SDL_VIDEODRIVER=offscreen build/release/bench/world_bench
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/GlObjects.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Engine.h"
#include "game/world/BlurEffect.h"

namespace {

std::shared_ptr<eng::Texture> Checker(int size) {
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4u, 255);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (((x / 8) + (y / 8)) % 2) {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4u;
        rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
      }
  return eng::Texture::FromPixels(size, size, std::move(rgba), "checker");
}

struct BlurScene {
  BlurScene() {
    engine.log().SetEcho(false);
    engine.device().screenWidth = 540;
    engine.device().screenHeight = 960;
    render = engine.AddSystem(std::make_unique<eng::RenderSystem>(engine, eng::RenderTarget::Offscreen));
    eng::GameObject* cam = engine.scene().CreateObject("Main Camera");
    cam->transform().setPosition({0, 0, -10});
    cam->AddComponent<eng::Camera>()->orthographicSize = 1.5f;
  }
  game::BlurEffect* AddBlurred() {
    eng::GameObject* o = engine.scene().CreateObject("Blurred");
    o->AddComponent<eng::SpriteRenderer>()->setSprite(source);
    return o->AddComponent<game::BlurEffect>();  // defaults: 512 x 512 temporary, 10 iterations
  }
  void Frame() {
    engine.Frame(1.0f / 60.0f);
    glFinish();
  }
  eng::Engine engine;
  eng::RenderSystem* render = nullptr;
  std::shared_ptr<eng::Texture> source = Checker(128);
};

size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_BlurredObjectsMadeAndDropped(benchmark::State& state) {
  BlurScene scene;
  if (!scene.render->hasGpu()) {
    state.SkipWithError("no GL context (run with SDL_VIDEODRIVER=offscreen)");
    return;
  }
  const int cycles = static_cast<int>(state.range(0));
  auto cycle = [&] {
    game::BlurEffect* blur = scene.AddBlurred();
    scene.Frame();  // blurred on the GPU
    scene.engine.scene().Destroy(&blur->gameObject());
    scene.Frame();  // destroyed at the end of the frame before; its GPU objects go back now
  };
  for (int i = 0; i < 5; ++i) cycle();  // warm: programs, pool, vertex buffers, log
  const eng::gl::LiveCounts gpuBefore = eng::gl::Live();
  const size_t heapBefore = HeapInUse();
  for (auto _ : state)
    for (int i = 0; i < cycles; ++i) cycle();
  const eng::gl::LiveCounts gpuAfter = eng::gl::Live();
  const size_t heapAfter = HeapInUse();
  state.counters["glTexturesBefore"] = static_cast<double>(gpuBefore.textures);
  state.counters["glTexturesAfter"] = static_cast<double>(gpuAfter.textures);
  state.counters["glFramebuffersBefore"] = static_cast<double>(gpuBefore.framebuffers);
  state.counters["glFramebuffersAfter"] = static_cast<double>(gpuAfter.framebuffers);
  state.counters["heapKiBBefore"] = static_cast<double>(heapBefore) / 1024.0;
  state.counters["heapKiBAfter"] = static_cast<double>(heapAfter) / 1024.0;
}
BENCHMARK(BM_BlurredObjectsMadeAndDropped)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames of one blurred object at the given temporary size and iterations (the glow: 64, 1; the
// component's defaults: 512, 10). With newSource the source's pixels are set again before each
// frame, so every frame makes the blur anew as the first one does; otherwise a frame with unchanged
// inputs keeps the last blur.
void BlurredFrames(benchmark::State& state, bool newSource) {
  BlurScene scene;
  if (!scene.render->hasGpu()) {
    state.SkipWithError("no GL context (run with SDL_VIDEODRIVER=offscreen)");
    return;
  }
  game::BlurEffect* blur = scene.AddBlurred();
  blur->resolution = static_cast<int>(state.range(0));
  blur->iter = static_cast<int>(state.range(1));
  const std::vector<uint8_t> pixels = newSource ? scene.source->pixels() : std::vector<uint8_t>();
  scene.Frame();
  for (auto _ : state) {
    if (newSource) scene.source->SetPixels(pixels);
    scene.Frame();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["gpu_blurs"] = static_cast<double>(blur->gpuBlurs());
}

void BM_BlurEffectFrame(benchmark::State& state) { BlurredFrames(state, false); }
BENCHMARK(BM_BlurEffectFrame)
    ->Args({64, 1})
    ->Args({128, 3})
    ->Args({512, 10})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_BlurEffectFrameNewSource(benchmark::State& state) { BlurredFrames(state, true); }
BENCHMARK(BM_BlurEffectFrameNewSource)->Args({64, 1})->Args({512, 10})->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
