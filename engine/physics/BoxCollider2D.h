#pragma once
#include <cstdint>

#include "engine/physics/ChainCache.h"
#include "engine/scene/Component.h"
#include "engine/scene/EngineMath.h"

namespace eng {

class PhysicsWorld;
class Rigidbody2D;

// A box collider of `size` local units centred at `offset`, scaled by its object's scale;
// the shape is re-made when the scale changes. Attaches to the object's Rigidbody2D; without one
// the box is static. Collides by its object's layer (see PhysicsWorld::IgnoreLayerCollision).
class BoxCollider2D : public Behaviour<BoxCollider2D> {
 public:
  using NoSubclasses = BoxCollider2D;

  BoxCollider2D() = default;
  // Copies the settings; the copy builds its own shape.
  BoxCollider2D(const BoxCollider2D& other);
  ~BoxCollider2D() override;

  Vec2 size{1.0f, 1.0f};
  Vec2 offset{0.0f};
  float friction = 0.4f;
  float bounciness = 0.0f;

  // Backend state (opaque here).
  void* fixture = nullptr;
  Vec2 builtScale{0.0f};

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  void* staticBody_ = nullptr;  // own body while the object has no live Rigidbody2D
  Vec2 staticPosition_{0.0f};   // transform pose the static body was placed at
  float staticDegrees_ = 0.0f;
  ChainCache chain_;  // the transform's pose and scale, as last read
  // The object's Rigidbody2D as last looked up, good while its components stay the same.
  Rigidbody2D* rigidbody_ = nullptr;
  uint32_t rigidbodyAt_ = 0;
  bool rigidbodyKnown_ = false;
};

}  // namespace eng
