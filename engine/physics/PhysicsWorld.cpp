#include "engine/physics/PhysicsWorld.h"

#include "engine/scene/Scene.h"

namespace eng {

struct PhysicsWorld::Impl {
  Vec2 gravity{0.0f, -9.81f};
  bool ignore[32][32] = {};
};

PhysicsWorld::PhysicsWorld(Scene&) : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

Vec2 PhysicsWorld::gravity() const { return impl_->gravity; }
void PhysicsWorld::setGravity(const Vec2& g) { impl_->gravity = g; }

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  impl_->ignore[a][b] = impl_->ignore[b][a] = ignore;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return impl_->ignore[a][b];
}

void PhysicsWorld::FixedStep(float) {}

}  // namespace eng
