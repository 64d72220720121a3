#pragma once
#include <memory>

#include "engine/scene/EngineMath.h"
#include "engine/scene/EngineSystem.h"

namespace eng {

class Scene;

// The 2D physics world (Box2D 2.4), stepped at the engine's fixed step. Bodies are never created
// or destroyed inside Box2D's callbacks.
class PhysicsWorld : public EngineSystem {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;

  Vec2 gravity() const;
  void setGravity(const Vec2& g);
  // Turns collisions between two layers off (ignore) or on; takes effect on existing contacts too.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;

  void FixedStep(float dt) override;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
