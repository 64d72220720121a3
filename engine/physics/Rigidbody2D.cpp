/*
 * Passes motion calls to the component's Box2D body while it has one, and otherwise keeps the
 * values in its own fields. OnEnable joins the physics world; OnDisable and the destructor leave
 * it. Changes to a live body go through Impl::Change, at once or after a running step, so a getter
 * called during a step can still give the old value. Force-mode calls only add to pending totals,
 * body or not.
 */
#include "engine/physics/Rigidbody2D.h"

#include <algorithm>

#include "engine/physics/Box2DConvert.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace eng {
namespace {
constexpr float kMinMass = 1e-4f;
}

// The world, body, motion and pending forces keep their member defaults, so a copy never points at
// the source's body.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& other)
    : Behaviour<Rigidbody2D>(other),
      mass(other.mass),
      gravityScale(other.gravityScale),
      linearDrag(other.linearDrag),
      angularDrag(other.angularDrag),
      kinematic_(other.kinematic_) {}

Rigidbody2D::~Rigidbody2D() {
  if (world_) world_->impl().RemoveBody(*this);
}

void Rigidbody2D::OnEnable() {
  world_ = engine().system<PhysicsWorld>();
  if (world_) world_->impl().AddBody(*this);
}

void Rigidbody2D::OnDisable() {
  if (!world_) return;
  world_->impl().RemoveBody(*this);
  world_ = nullptr;
}

void Rigidbody2D::setKinematic(bool kinematic) {
  if (kinematic == kinematic_) return;
  kinematic_ = kinematic;
  if (body) {
    world_->impl().Change(*this, [](Rigidbody2D& rb) { rb.world_->impl().ApplyType(rb); });
  } else if (kinematic) {
    velocity_ = Vec2(0.0f);
    angularVelocity_ = 0.0f;
  }
}

Vec2 Rigidbody2D::velocity() const {
  if (const b2Body* b = PhysicsWorld::Impl::BodyOf(*this)) return FromB2(b->GetLinearVelocity());
  return velocity_;
}

void Rigidbody2D::setVelocity(const Vec2& v) {
  if (!body) {
    velocity_ = v;
    return;
  }
  world_->impl().Change(*this, [v](Rigidbody2D& rb) { PhysicsWorld::Impl::BodyOf(rb)->SetLinearVelocity(ToB2(v)); });
}

float Rigidbody2D::angularVelocity() const {
  if (const b2Body* b = PhysicsWorld::Impl::BodyOf(*this)) return RadToDeg(b->GetAngularVelocity());
  return angularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
  if (!body) {
    angularVelocity_ = degreesPerSecond;
    return;
  }
  const float radians = DegToRad(degreesPerSecond);
  world_->impl().Change(*this,
                        [radians](Rigidbody2D& rb) { PhysicsWorld::Impl::BodyOf(rb)->SetAngularVelocity(radians); });
}

void Rigidbody2D::AddForce(const Vec2& force, ForceMode2D mode) {
  if (mode == ForceMode2D::Force) {
    pendingForce_ += force;
    return;
  }
  if (!body) {
    // An impulse of 6 on a mass of 2 adds 3 to the velocity; kMinMass keeps a zero or negative
    // mass from dividing by zero or reversing the push.
    if (!kinematic_) velocity_ += force / std::max(mass, kMinMass);
    return;
  }
  world_->impl().Change(*this, [force](Rigidbody2D& rb) {
    // Box2D divides the impulse by the body's mass, so a changed mass or shape must reach the body
    // first.
    if (rb.massDirty_ || rb.builtMass_ != rb.mass) rb.world_->impl().ApplyMass(rb);
    PhysicsWorld::Impl::BodyOf(rb)->ApplyLinearImpulseToCenter(ToB2(force), true);
  });
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  if (mode == ForceMode2D::Force) {
    pendingTorque_ += torque;
    return;
  }
  if (!body) {
    // Kept as an impulse, not turned into a velocity: the turning inertia depends on shapes, which
    // need a body.
    if (!kinematic_) pendingAngularImpulse_ += torque;
    return;
  }
  world_->impl().Change(*this, [torque](Rigidbody2D& rb) {
    if (rb.massDirty_ || rb.builtMass_ != rb.mass) rb.world_->impl().ApplyMass(rb);
    PhysicsWorld::Impl::BodyOf(rb)->ApplyAngularImpulse(torque, true);
  });
}

bool Rigidbody2D::isAwake() const {
  const b2Body* b = PhysicsWorld::Impl::BodyOf(*this);
  return b && b->IsAwake();
}

Vec2 Rigidbody2D::position() const {
  // Checked before the body, which still has its old pose while a move is held back.
  if (moveHeld_) return bodyPosition_;  // the pose it will be given
  if (const b2Body* b = PhysicsWorld::Impl::BodyOf(*this)) return FromB2(b->GetPosition());
  const Vec3 p = transform().position();
  return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
  if (moveHeld_) return RadToDeg(bodyAngle_);
  if (const b2Body* b = PhysicsWorld::Impl::BodyOf(*this)) return RadToDeg(b->GetAngle());
  return transform().eulerAngles().z;
}

}  // namespace eng
