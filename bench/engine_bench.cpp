// Cost of the engine core's frame: the per-component overhead of the step walk, resuming routines,
// cloning a small template, and heap allocations in a steady frame (where the target is none).
// Run a release build: build/release/bench/engine_bench
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/scene/CloneMap.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Handle.h"

#include "AllocationCounter.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Small but real per-frame work: move along, and look at another object through a handle.
class Mover : public eng::Behaviour<Mover> {
 public:
  float speed = 0.5f;

 protected:
  void Update() override {
    eng::Transform& t = transform();
    eng::Vec3 p = t.localPosition();
    p.x += speed * engine().time().deltaTime();
    t.setLocalPosition(p);
  }
};

class Watcher : public eng::Behaviour<Watcher> {
 public:
  eng::Ref<eng::GameObject> target;
  float seen = 0.0f;

 protected:
  void LateUpdate() override {
    if (target) seen += target->transform().localPosition().x;
  }
  void Remap(const eng::CloneMap& map) override { map(target); }
};

eng::Routine Ticker(int& ticks) {
  for (;;) {
    ++ticks;
    co_await eng::NextFrame{};
  }
}

eng::Routine Sleeper(int& wakes) {
  for (;;) {
    co_await eng::WaitSeconds{0.5f};
    ++wakes;
  }
}

// An engine with `objects` objects of two components each, started and settled.
std::unique_ptr<eng::Engine> MakeBusyEngine(int objects) {
  auto engine = std::make_unique<eng::Engine>(1);
  engine->log().SetEcho(false);
  eng::Scene& scene = engine->scene();
  eng::GameObject* previous = nullptr;
  for (int i = 0; i < objects; ++i) {
    eng::GameObject* o = scene.CreateObject("Block");
    o->AddComponent<Mover>();
    o->AddComponent<Watcher>()->target = previous;
    previous = o;
  }
  for (int i = 0; i < 3; ++i) engine->Frame(kDt);
  return engine;
}

void BM_FrameOverhead(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  auto engine = MakeBusyEngine(objects);
  for (auto _ : state) {
    engine->input().BeginFrame();
    engine->Frame(kDt);
  }
  // One component step: a component's turn through the whole frame (first-frame check, per-frame
  // and late steps), including the virtual call and the owner's transform work.
  state.counters["per_component"] = benchmark::Counter(static_cast<double>(state.iterations()) * objects * 2,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOverhead)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_RoutineResume(benchmark::State& state) {
  const int routines = static_cast<int>(state.range(0));
  eng::Engine engine(1);
  engine.log().SetEcho(false);
  auto* host = engine.scene().CreateObject("Host")->AddComponent<Mover>();
  int ticks = 0;
  for (int i = 0; i < routines; ++i) host->StartRoutine(Ticker(ticks));
  engine.Frame(kDt);
  for (auto _ : state) engine.Frame(kDt);
  benchmark::DoNotOptimize(ticks);
  state.counters["per_resume"] = benchmark::Counter(static_cast<double>(state.iterations()) * routines,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A six-object template (root with a row of five parts), each with a mover and a watcher whose
// handle points inside the template and so is remapped.
void BM_CloneTemplate(benchmark::State& state) {
  eng::Engine engine(1);
  engine.log().SetEcho(false);
  eng::Scene& scene = engine.scene();
  eng::GameObject* root = scene.CreateTemplate("Piece");
  root->AddComponent<Mover>();
  root->AddComponent<Watcher>();
  for (int i = 0; i < 5; ++i) {
    eng::GameObject* part = scene.CreateObject("Part", root);
    part->transform().setLocalPosition({static_cast<float>(i), 0.0f, 0.0f});
    part->AddComponent<Mover>();
    part->AddComponent<Watcher>()->target = root;
  }
  std::vector<eng::GameObject*> made;
  made.reserve(256);
  size_t allocations = 0;
  for (auto _ : state) {
    const size_t before = bench::g_allocations;
    made.push_back(scene.Clone(*root, eng::Vec3(1.0f, 2.0f, 0.0f), eng::Vec3(0.0f, 0.0f, 90.0f)));
    allocations += bench::g_allocations - before;
    if (made.size() == 256) {
      state.PauseTiming();
      for (eng::GameObject* o : made) scene.DestroyImmediate(o);
      scene.FlushDestroyed();
      made.clear();
      state.ResumeTiming();
    }
  }
  state.counters["allocs_per_clone"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CloneTemplate)->Unit(benchmark::kMicrosecond);

// Heap allocations of frames in which nothing is created or destroyed: objects, handles, routines
// waiting a frame and waiting seconds. The target is zero.
void BM_AllocationsPerSteadyFrame(benchmark::State& state) {
  auto engine = MakeBusyEngine(1000);
  int ticks = 0, wakes = 0;
  auto* host = engine->scene().FindFirst<Mover>();
  for (int i = 0; i < 50; ++i) host->StartRoutine(Ticker(ticks));
  for (int i = 0; i < 50; ++i) host->StartRoutine(Sleeper(wakes));
  for (int i = 0; i < 120; ++i) engine->Frame(kDt);  // let every buffer reach its working size
  size_t allocations = 0;
  for (auto _ : state) {
    const size_t before = bench::g_allocations;
    engine->input().BeginFrame();
    engine->Frame(kDt);
    allocations += bench::g_allocations - before;
  }
  benchmark::DoNotOptimize(ticks + wakes);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  if (allocations > 0) state.SetLabel("a steady frame allocated");
}
BENCHMARK(BM_AllocationsPerSteadyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
