// [Physics][Held moves] small moves of kinematic bodies are held back from the library until
// something needs them, and where nothing is shown, steps of a world with nothing but still or
// sliding kinematic bodies are worked out by hand; everything the library keeps then stays exactly
// as in a shown world that gets every move at once.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "PhysicsTestScene.h"
#include "engine/physics/FixtureTag.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/GameObject.h"

namespace physics_test {
namespace {

// After each frame, bit for bit: every object's transform and body pose, speed and sleep, every
// shape's box in the broad-phase tree, the tree's shape (the order a query walks it) and the
// contacts in the order the library keeps them.
using Trace = std::vector<uint32_t>;

void Put(Trace& trace, float v) { trace.push_back(std::bit_cast<uint32_t>(v)); }

struct TreeWalk {
  Trace* trace;
  bool QueryCallback(int32 proxyId) {
    trace->push_back(static_cast<uint32_t>(proxyId));
    return true;
  }
};

int32 ProxyOf(b2Fixture* f) {
  const eng::FixtureTag* tag = eng::FixtureTag::Of(*f);
  return tag && tag->proxy ? tag->proxy->proxyId : -2;
}

void Record(Trace& trace, PhysicsTestScene& s, const std::vector<eng::GameObject*>& objects) {
  for (eng::GameObject* o : objects) {
    const Vec3 p = o->transform().position();
    for (float v : {p.x, p.y, o->transform().eulerAngles().z}) Put(trace, v);
    auto* body = o->GetComponent<eng::Rigidbody2D>();
    if (!body || !body->isActiveAndEnabled()) continue;
    for (float v : {body->position().x, body->position().y, body->rotation(), body->velocity().x, body->velocity().y,
                    body->angularVelocity()})
      Put(trace, v);
    trace.push_back(body->isAwake() ? 1u : 0u);
  }
  b2World& world = s.world->impl().world;
  const b2BroadPhase& broadPhase = world.GetContactManager().m_broadPhase;
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      const int32 proxy = ProxyOf(f);
      trace.push_back(static_cast<uint32_t>(proxy));
      if (proxy < 0) continue;
      const b2AABB& box = broadPhase.GetFatAABB(proxy);
      for (float v : {box.lowerBound.x, box.lowerBound.y, box.upperBound.x, box.upperBound.y}) Put(trace, v);
    }
  TreeWalk walk{&trace};
  broadPhase.Query(&walk, b2AABB{{-1e6f, -1e6f}, {1e6f, 1e6f}});
  for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
    trace.push_back(static_cast<uint32_t>(ProxyOf(c->GetFixtureA())));
    trace.push_back(static_cast<uint32_t>(ProxyOf(c->GetFixtureB())));
    trace.push_back(c->IsTouching() ? 1u : 0u);
  }
}

// A kinematic platform sliding back and forth by small steps (most of them inside the library's
// margin around its box), a floor, and what each case does to them on the way.
struct Scenario {
  const char* name;
  // Runs at every frame before it; `platform` slides, boxes may be dropped.
  void (*frame)(PhysicsTestScene& s, int frame, eng::GameObject* platform, std::vector<eng::GameObject*>& objects);
};

Trace Play(const Scenario& scenario, bool showsNothing, bool holdMoves) {
  PhysicsTestScene s;
  s.engine.SetShowsNothing(showsNothing);
  s.world->impl().holdMoves = holdMoves;
  std::vector<eng::GameObject*> objects;
  objects.push_back(s.Box("Floor", {0.0f, -4.0f}, Kind::Kinematic, 0, {30.0f, 1.0f}));
  eng::GameObject* platform = s.Box("Platform", {0.0f, 0.0f}, Kind::Kinematic, 0, {3.0f, 0.5f});
  objects.push_back(platform);
  Trace trace;
  for (int frame = 0; frame < 240; ++frame) {
    const float x = 0.013f * static_cast<float>(frame % 120 < 60 ? frame % 120 : 120 - frame % 120);
    platform->transform().setPosition({x, 0.0f, 0.0f});
    scenario.frame(s, frame, platform, objects);
    s.Steps(1);
    Record(trace, s, objects);
  }
  return trace;
}

void DropBox(PhysicsTestScene& s, std::vector<eng::GameObject*>& objects, float x) {
  objects.push_back(s.Box("Box", {x, 2.0f}, Kind::Dynamic, 0, {0.5f, 0.5f}));
}

class PhysicsHeldMoves : public ::testing::TestWithParam<Scenario> {};

TEST_P(PhysicsHeldMoves, LeaveTheLibraryAsEveryMoveGivenAtOnce) {
  const Trace given = Play(GetParam(), false, false);
  for (const bool showsNothing : {false, true}) {
    SCOPED_TRACE(showsNothing ? "nothing shown" : "shown");
    const Trace held = Play(GetParam(), showsNothing, true);
    ASSERT_EQ(held.size(), given.size());
    for (size_t i = 0; i < given.size(); ++i) ASSERT_EQ(held[i], given[i]) << "value " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, PhysicsHeldMoves,
    ::testing::Values(
        Scenario{"BoxDroppedOnTheSlidingPlatform",
                 [](PhysicsTestScene& s, int frame, eng::GameObject*, std::vector<eng::GameObject*>& objects) {
                   if (frame == 70) DropBox(s, objects, 0.6f);
                 }},
        Scenario{"PlatformReshapedAndTurnedWhileItSlides",
                 [](PhysicsTestScene& s, int frame, eng::GameObject* platform, std::vector<eng::GameObject*>& objects) {
                   if (frame == 30) platform->GetComponent<eng::BoxCollider2D>()->size = {2.0f, 0.5f};
                   if (frame == 35) platform->AddComponent<eng::BoxCollider2D>()->offset = {1.0f, 0.5f};
                   if (frame == 45) platform->transform().setLocalScale({1.5f, 1.0f, 1.0f});
                   if (frame >= 50 && frame < 80) platform->transform().setEulerAngles({0.0f, 0.0f, 0.2f * frame});
                   if (frame == 100) DropBox(s, objects, 0.3f);
                 }},
        Scenario{"PlatformTurnsDynamicAndBack",
                 [](PhysicsTestScene&, int frame, eng::GameObject* platform, std::vector<eng::GameObject*>&) {
                   if (frame == 40) Body(platform).setKinematic(false);
                   if (frame == 55) Body(platform).setKinematic(true);
                 }},
        Scenario{"PlatformLosesItsBodyThenABoxFalls",
                 [](PhysicsTestScene& s, int frame, eng::GameObject* platform, std::vector<eng::GameObject*>& objects) {
                   if (frame == 50) s.scene().DestroyImmediate(platform->GetComponent<eng::Rigidbody2D>());
                   if (frame == 90) DropBox(s, objects, 0.2f);
                 }},
        Scenario{"PlatformChangesLayerUnderAFallingBox",
                 [](PhysicsTestScene& s, int frame, eng::GameObject* platform, std::vector<eng::GameObject*>& objects) {
                   if (frame == 10) s.world->IgnoreLayerCollision(0, 3);
                   if (frame == 60) platform->setLayer(3);
                   if (frame == 65) DropBox(s, objects, 0.4f);
                   if (frame == 110) platform->setLayer(0);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace physics_test
