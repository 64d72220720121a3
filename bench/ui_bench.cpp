// Per-frame cost of the user interface: layout, press dispatch and overlay quads for a menu-sized
// canvas (about fifty objects, a dozen labels), plus heap allocations per steady frame.
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace {

// Counts calls to the replaced operator new across the whole process. Relaxed order is enough,
// since this is a plain tally that guards no other data.
std::atomic<long long> g_allocations{0};

}  // namespace

// Counting replacements of the global allocator; kept out of line so the compiler never pairs an
// inlined malloc with a delete it cannot see.
[[gnu::noinline]] void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be taken for exhausted memory here, so a request for
  // zero bytes asks for one.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Forwards to the single-object form, so an array allocation is counted once.
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// An engine with one canvas, four panels that fill it and eleven items on each panel: 1 + 4 + 44 =
// 49 objects.
struct MenuScene {
  MenuScene() {
    engine.log().SetEcho(false);
    engine.device().screenWidth = 1080;
    engine.device().screenHeight = 2340;
    ui = engine.AddSystem(std::make_unique<eng::UiSystem>(engine, kFont));
    eng::Scene& scene = engine.scene();
    eng::GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<eng::Canvas>();
    for (int screen = 0; screen < 4; ++screen) {
      eng::GameObject* panel = scene.CreateObject("Screen" + std::to_string(screen), canvas);
      auto* rect = panel->AddComponent<eng::RectTransform>();
      rect->anchorMin = eng::Vec2(0.0f);
      rect->anchorMax = eng::Vec2(1.0f);
      rect->sizeDelta = eng::Vec2(0.0f);
      panel->AddComponent<eng::Image>()->color = {0.0f, 0.0f, 0.0f, 0.3f};
      for (int i = 0; i < 11; ++i) {
        eng::GameObject* item = scene.CreateObject("Item" + std::to_string(i), panel);
        auto* r = item->AddComponent<eng::RectTransform>();
        // The anchor's y runs from 0.92 for item 0 to 0.12 for item 10, so all eleven anchors lie
        // within the panel.
        r->AnchorAt({0.5f, 1.0f - 0.08f * static_cast<float>(i + 1)});
        r->sizeDelta = {400.0f, 120.0f};
        // Items 0, 3, 6 and 9 become labels, 3 and 9 with the Cyrillic text; the other seven
        // become buttons.
        if (i % 3 == 0) {
          auto* label = item->AddComponent<eng::Text>();
          label->setText(i % 2 ? "Лучший счёт: 128" : "Best score: 128");
          label->fitToText = true;
        } else {
          item->AddComponent<eng::Image>();
          // The handler keeps this, so the scene must stay at its address while the buttons exist.
          item->AddComponent<eng::Button>()->onClick = [this] { ++clicks; };
        }
      }
    }
  }
  // The tap, at the centre of the 1080 x 2340 screen, goes in between BeginFrame and engine.Frame
  // so that it belongs to the frame being run.
  void Frame(bool tap) {
    engine.input().BeginFrame();
    if (tap) engine.input().PointerDown({540.0f, 1170.0f});
    engine.Frame(1.0f / 60.0f);
    // Clearing keeps the vector's capacity, so refilling it with as many quads needs no new
    // memory.
    quads.clear();
    ui->CollectOverlay(quads);
  }

  eng::Engine engine;
  // Not owned: the engine took the unique_ptr, so this must not be used after engine is gone.
  eng::UiSystem* ui = nullptr;
  std::vector<eng::OverlayQuad> quads;
  int clicks = 0;
};

void BM_UiSteadyFrame(benchmark::State& state) {
  MenuScene menu;
  for (int i = 0; i < 10; ++i) menu.Frame(false);  // glyphs rasterised, buffers grown
  long long allocations = 0;
  long long frames = 0;
  for (auto _ : state) {
    // The two reads enclose just the frame, which leaves the benchmark library's own allocations
    // out of the sum.
    const long long before = g_allocations.load(std::memory_order_relaxed);
    // Taps on frames 0, 32, 64 and so on, so the average includes some press handling.
    menu.Frame((frames & 31) == 0);
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
    ++frames;
    benchmark::DoNotOptimize(menu.quads.data());
  }
  state.counters["quads"] = static_cast<double>(menu.quads.size());
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames ? frames : 1);
}
BENCHMARK(BM_UiSteadyFrame);

// A score label rewritten every frame: the measuring path the game takes after each landing.
void BM_UiScoreRewriteAndMeasure(benchmark::State& state) {
  MenuScene menu;
  eng::Scene& scene = menu.engine.scene();
  eng::GameObject* score = scene.CreateObject("Score", scene.Find("Canvas"));
  auto* rect = score->AddComponent<eng::RectTransform>();
  auto* label = score->AddComponent<eng::Text>();
  label->fitToText = true;
  int value = 0;
  for (auto _ : state) {
    // The number wraps from 999 to 0, so no two rewrites in a row carry the same text.
    label->setText(std::to_string(value++ % 1000));
    menu.ui->ForceRebuildLayoutImmediate(*rect);
    benchmark::DoNotOptimize(rect->size());
  }
}
BENCHMARK(BM_UiScoreRewriteAndMeasure);

void BM_UiStartUp(benchmark::State& state) {
  for (auto _ : state) {
    // The scene lives inside the loop body, so building it, its first frame and its destruction
    // are all timed.
    MenuScene menu;
    menu.Frame(false);
    benchmark::DoNotOptimize(menu.quads.size());
  }
}
BENCHMARK(BM_UiStartUp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
