#pragma once
// A tiny physics scene for the physics tests: an engine with a physics world, boxes and fixed steps.
#include <memory>
#include <string>

#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/Engine.h"

namespace physics_test {

using eng::Vec2;
using eng::Vec3;

constexpr float kStep = 0.02f;  // one frame of this length runs exactly one physics step
constexpr float kG = 9.81f;

enum class Kind { Static, Kinematic, Dynamic };

struct PhysicsTestScene {
  eng::Engine engine;
  eng::PhysicsWorld* world = nullptr;

  PhysicsTestScene() {
    engine.log().SetEcho(false);
    world = engine.AddSystem(std::make_unique<eng::PhysicsWorld>(engine.scene()));
  }

  eng::Scene& scene() { return engine.scene(); }

  // A box object at `position` (z 0); a static box has a collider and no body.
  eng::GameObject* Box(const std::string& name, Vec2 position, Kind kind, int layer = 0, Vec2 size = {1.0f, 1.0f},
                       eng::GameObject* parent = nullptr) {
    eng::GameObject* object = scene().CreateObject(name, parent);
    object->setLayer(layer);
    object->transform().setPosition({position.x, position.y, 0.0f});
    if (kind != Kind::Static) object->AddComponent<eng::Rigidbody2D>()->setKinematic(kind == Kind::Kinematic);
    object->AddComponent<eng::BoxCollider2D>()->size = size;
    return object;
  }
  // A wide static floor whose top is at `top`.
  eng::GameObject* Floor(const std::string& name, float top, int layer = 0) {
    return Box(name, {0.0f, top - 0.5f}, Kind::Static, layer, {20.0f, 1.0f});
  }

  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kStep);
  }
};

inline eng::Rigidbody2D& Body(eng::GameObject* object) { return *object->GetComponent<eng::Rigidbody2D>(); }
inline float Y(eng::GameObject* object) { return object->transform().position().y; }

}  // namespace physics_test
