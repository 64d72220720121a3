#include "engine/physics/Rigidbody2D.h"

namespace eng {

Rigidbody2D::Rigidbody2D(const Rigidbody2D& other)
    : Behaviour<Rigidbody2D>(other),
      mass(other.mass),
      gravityScale(other.gravityScale),
      linearDrag(other.linearDrag),
      angularDrag(other.angularDrag),
      kinematic_(other.kinematic_),
      velocity_(other.velocity_),
      angularVelocity_(other.angularVelocity_) {}

Rigidbody2D::~Rigidbody2D() = default;

void Rigidbody2D::setKinematic(bool kinematic) { kinematic_ = kinematic; }
Vec2 Rigidbody2D::velocity() const { return velocity_; }
void Rigidbody2D::setVelocity(const Vec2& v) { velocity_ = v; }
float Rigidbody2D::angularVelocity() const { return angularVelocity_; }
void Rigidbody2D::setAngularVelocity(float d) { angularVelocity_ = d; }
void Rigidbody2D::AddForce(const Vec2& force, ForceMode2D mode) {
  if (mode == ForceMode2D::Force)
    pendingForce_ += force;
  else
    velocity_ += force / (mass > 0.0f ? mass : 1.0f);
}
void Rigidbody2D::AddTorque(float torque, ForceMode2D) { pendingTorque_ += torque; }
void Rigidbody2D::OnEnable() {}
void Rigidbody2D::OnDisable() {}

}  // namespace eng
