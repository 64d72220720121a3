#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/EngineMath.h"

namespace eng {

// A box collider of `size` local units centred at `offset`, scaled by its object's scale;
// the shape is re-made when the scale changes. Attaches to the object's Rigidbody2D.
class BoxCollider2D : public Behaviour<BoxCollider2D> {
 public:
  Vec2 size{1.0f, 1.0f};
  Vec2 offset{0.0f};
  float friction = 0.4f;
  float bounciness = 0.0f;

  // Backend state (opaque here).
  void* fixture = nullptr;
  Vec2 builtScale{0.0f};
};

}  // namespace eng
