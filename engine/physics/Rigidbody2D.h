#pragma once
#include "engine/physics/ChainCache.h"
#include "engine/scene/Component.h"
#include "engine/scene/EngineMath.h"

namespace eng {

class PhysicsWorld;

enum class ForceMode2D { Force, Impulse };

// A 2D physics body for its object. Kinematic bodies follow their transform; dynamic bodies drive
// it. The body is made when the component becomes live and freed when it goes; a clone gets its own.
// Changes asked for during a physics step are applied after it.
class Rigidbody2D : public Behaviour<Rigidbody2D> {
 public:
  using NoSubclasses = Rigidbody2D;

  Rigidbody2D() = default;
  // Copies the settings (type, mass, drags, gravity scale), never the body or its motion.
  Rigidbody2D(const Rigidbody2D& other);
  ~Rigidbody2D() override;

  bool isKinematic() const { return kinematic_; }
  // Becoming kinematic stops the body; it then follows its transform.
  void setKinematic(bool kinematic);
  Vec2 velocity() const;
  void setVelocity(const Vec2& v);
  float angularVelocity() const;  // degrees per second
  void setAngularVelocity(float degreesPerSecond);
  // Force mode acts over the next physics step (newtons); impulse mode changes velocity at once.
  void AddForce(const Vec2& force, ForceMode2D mode = ForceMode2D::Force);
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  // Whether the physics world has the body awake (a body at rest a while sleeps until disturbed);
  // false before the body exists.
  bool isAwake() const;
  // The body's world position and z rotation (degrees); the transform's before the body exists.
  Vec2 position() const;
  float rotation() const;

  float mass = 1.0f;  // kilograms; the shapes' density is set so that they weigh this much
  float gravityScale = 1.0f;
  float linearDrag = 0.0f;    // Box2D linear damping
  float angularDrag = 0.05f;  // Box2D angular damping

  // Backend state: the body in the physics world (opaque here).
  void* body = nullptr;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  bool kinematic_ = false;
  Vec2 pendingForce_{0.0f};
  float pendingTorque_ = 0.0f;
  float pendingAngularImpulse_ = 0.0f;  // asked for before the body existed
  // Motion kept while there is no body.
  Vec2 velocity_{0.0f};
  float angularVelocity_ = 0.0f;
  // Mass the body was last given, and whether its shapes changed since.
  float builtMass_ = -1.0f;
  bool massDirty_ = true;
  // Transform pose (world x, y and z degrees) and body pose (radians) when they last agreed:
  // a transform that differs moves the body, a body that differs writes the transform.
  Vec2 syncedPosition_{0.0f};
  float syncedDegrees_ = 0.0f;
  Vec2 bodyPosition_{0.0f};
  float bodyAngle_ = 0.0f;
  bool poseSynced_ = false;
  bool moveHeld_ = false;  // the body has not been given bodyPosition_ and bodyAngle_ yet
  ChainCache chain_;       // the transform's pose, as last read
  // The body's sleep clock as the physics library keeps it (seconds at rest since last woken),
  // followed only while it can be known: steps that could change nothing are then left out.
  float sleepClock_ = 0.0f;
  bool sleepClockKnown_ = true;
  bool awakeBeforeStep_ = false;
};

}  // namespace eng
