/*
 * Registers a box collider with the physics world while it is enabled, and removes it when it is
 * disabled or destroyed.
 */
#include "engine/physics/BoxCollider2D.h"

#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/Engine.h"

namespace eng {

BoxCollider2D::BoxCollider2D(const BoxCollider2D& other)
    : Behaviour<BoxCollider2D>(other),
      size(other.size),
      offset(other.offset),
      friction(other.friction),
      bounciness(other.bounciness) {}

BoxCollider2D::~BoxCollider2D() {
  if (world_) world_->impl().RemoveCollider(*this);
}

void BoxCollider2D::OnEnable() {
  world_ = engine().system<PhysicsWorld>();
  if (world_) world_->impl().AddCollider(*this);  // the shape is made before the next step
}

void BoxCollider2D::OnDisable() {
  if (!world_) return;
  world_->impl().RemoveCollider(*this);
  // Stops the destructor from removing the collider a second time.
  world_ = nullptr;
}

}  // namespace eng
