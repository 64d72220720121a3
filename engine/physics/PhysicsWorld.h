#pragma once
#include <functional>
#include <memory>

#include "engine/scene/EngineMath.h"
#include "engine/scene/EngineSystem.h"

namespace eng {

class BoxCollider2D;
class Scene;

// The 2D physics world (Box2D 2.4), stepped at the engine's fixed step. Bodies are never created
// or destroyed inside Box2D's callbacks.
class PhysicsWorld : public EngineSystem {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;

  // Metres per second squared; default (0, -9.81).
  Vec2 gravity() const;
  void setGravity(const Vec2& g);
  // Turns collisions between two layers off (ignore) or on; takes effect on existing contacts too.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;

  // Called inside a step when two colliders start touching. Physics changes made from here
  // (velocities, body type, new or removed bodies, layer switches) take effect right after the step.
  using ContactHandler = std::function<void(BoxCollider2D& a, BoxCollider2D& b)>;
  void SetContactBeginHandler(ContactHandler handler);

  // True while Box2D is stepping (inside contact callbacks).
  bool isStepping() const;
  // Bodies in the Box2D world, including the static ones made for colliders without a Rigidbody2D.
  int bodyCount() const;

  // One step: bodies and shapes catch up with their components, kinematic bodies take their
  // transforms, pending forces act, the world steps, deferred changes apply, dynamic bodies
  // write their transforms.
  void FixedStep(float dt) override;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
