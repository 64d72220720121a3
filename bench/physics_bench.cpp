// Cost of one physics step with 50 box bodies: falling onto a floor and piling up (awake, many
// contacts), and once the pile has settled (mostly asleep).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/Engine.h"

namespace {

constexpr int kBodies = 50;
constexpr float kStep = 0.02f;
constexpr int kDropSteps = 150;  // 3 s: long enough for the pile to land and settle

struct Pile {
  eng::Engine engine;
  eng::PhysicsWorld* world;

  Pile() : world(engine.AddSystem(std::make_unique<eng::PhysicsWorld>(engine.scene()))) {
    engine.log().SetEcho(false);
    eng::GameObject* floor = engine.scene().CreateObject("Floor");
    floor->transform().setPosition({0.0f, -0.5f, 0.0f});
    floor->AddComponent<eng::BoxCollider2D>()->size = {40.0f, 1.0f};
    // Five columns of ten, slightly staggered so the columns topple and collide.
    for (int i = 0; i < kBodies; ++i) {
      eng::GameObject* box = engine.scene().CreateObject("Box");
      const float x = static_cast<float>(i % 5) * 1.5f - 3.0f + static_cast<float>(i / 5) * 0.07f;
      const float y = 1.0f + static_cast<float>(i / 5) * 1.1f;
      box->transform().setPosition({x, y, 0.0f});
      box->AddComponent<eng::Rigidbody2D>();
      box->AddComponent<eng::BoxCollider2D>()->size = {0.9f, 0.9f};
    }
  }
  void Step() { world->FixedStep(kStep); }
};

// A whole drop, from the first step to a settled pile; reported per step.
void BM_PhysicsStep50_Drop(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto pile = std::make_unique<Pile>();
    state.ResumeTiming();
    for (int i = 0; i < kDropSteps; ++i) pile->Step();
    state.PauseTiming();
    pile.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kDropSteps);
  // Seconds per step, averaged over the drop.
  state.counters["per_step"] =
      benchmark::Counter(kDropSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsStep50_Drop)->Unit(benchmark::kMillisecond);

// One step of the settled pile.
void BM_PhysicsStep50_Settled(benchmark::State& state) {
  Pile pile;
  for (int i = 0; i < kDropSteps * 2; ++i) pile.Step();
  for (auto _ : state) pile.Step();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhysicsStep50_Settled)->Unit(benchmark::kMicrosecond);

// One step while a kinematic platform keeps the 50 boxes moving (nothing sleeps).
void BM_PhysicsStep50_MovingPlatform(benchmark::State& state) {
  Pile pile;
  eng::GameObject* platform = pile.engine.scene().CreateObject("Platform");
  platform->AddComponent<eng::Rigidbody2D>()->setKinematic(true);
  platform->AddComponent<eng::BoxCollider2D>()->size = {12.0f, 0.5f};
  platform->transform().setPosition({0.0f, 0.25f, 0.0f});
  for (int i = 0; i < kDropSteps; ++i) pile.Step();
  int n = 0;
  for (auto _ : state) {
    platform->transform().setPosition({0.0f, 0.25f + 0.2f * static_cast<float>(n++ % 20) / 20.0f, 0.0f});
    pile.Step();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhysicsStep50_MovingPlatform)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
