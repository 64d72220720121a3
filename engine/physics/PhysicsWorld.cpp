/*
 * Forwards the public physics interface to Impl, which owns the Box2D world, and converts vectors
 * on the way. Changes that Box2D cannot take during a step go through Defer.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/Box2DConvert.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace eng {

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(*this)) { impl_->scene = &scene; }

// Defined here because unique_ptr needs the complete Impl to delete it.
PhysicsWorld::~PhysicsWorld() = default;

Vec2 PhysicsWorld::gravity() const { return FromB2(impl_->world.GetGravity()); }

void PhysicsWorld::setGravity(const Vec2& g) {
  impl_->world.SetGravity(ToB2(g));
  impl_->WakeAll();  // sleeping bodies would not feel the change
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (!impl_->layers.SetIgnore(layerA, layerB, ignore)) return;
  Impl* impl = impl_.get();
  // The matrix has already changed; only refiltering existing fixtures waits for the end of a
  // running step.
  impl_->Defer([impl, layerA, layerB] { impl->RefilterLayers(layerA, layerB); });
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
  return impl_->layers.Ignores(layerA, layerB);
}

void PhysicsWorld::SetContactBeginHandler(ContactHandler handler) { impl_->onContactBegin = std::move(handler); }

bool PhysicsWorld::isStepping() const { return impl_->locked(); }

int PhysicsWorld::bodyCount() const { return impl_->BodyCount(); }

void PhysicsWorld::FixedStep(float dt) {
  // Refuses a nested step from a contact handler; forces still pending stay for the next real
  // step.
  if (dt <= 0.0f || impl_->locked()) return;
  impl_->Step(dt);
}

}  // namespace eng
