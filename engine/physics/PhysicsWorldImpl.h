#pragma once
// The physics backend's private state. Only engine/physics sources include this (it pulls in Box2D).
#include <box2d/box2d.h>

#include <functional>
#include <vector>

#include "engine/physics/LayerCollisionMatrix.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

class BoxCollider2D;
class Rigidbody2D;
class Scene;

struct PhysicsWorld::Impl final : b2ContactFilter, b2ContactListener {
  explicit Impl(PhysicsWorld& owner);
  ~Impl() override;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // Components join while live and leave when they stop; bodies are made at once when possible.
  void AddBody(Rigidbody2D& rb);
  void RemoveBody(Rigidbody2D& rb);
  void AddCollider(BoxCollider2D& collider);
  void RemoveCollider(BoxCollider2D& collider);

  bool locked() const { return world.IsLocked(); }
  // Runs `change` now, or right after the running step.
  void Defer(std::function<void()> change);
  // Runs a change to rb's body now, or right after the running step if rb still has a body then.
  void Change(Rigidbody2D& rb, std::function<void(Rigidbody2D&)> change);

  // Body operations; the world must not be locked.
  void ApplyType(Rigidbody2D& rb);
  void ApplyMass(Rigidbody2D& rb);
  // Existing contacts of these layers are filtered again and new ones may form.
  void RefilterLayers(int layerA, int layerB);
  void WakeAll();
  int BodyCount() const { return world.GetBodyCount(); }

  static b2Body* BodyOf(const Rigidbody2D& rb);
  // The body type the component asks for.
  static b2BodyType TypeOf(const Rigidbody2D& rb);

  void Step(float dt);

  // Box2D callbacks.
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
  void BeginContact(b2Contact* contact) override;

  PhysicsWorld& owner;
  Scene* scene = nullptr;  // whose engine says whether anything is shown
  b2World world;
  LayerCollisionMatrix layers;
  ContactHandler onContactBegin;
  // Off: every move is given to the library at once (tests compare the two ways).
  bool holdMoves = true;

 private:
  void CreateBody(Rigidbody2D& rb);
  void DestroyBody(b2Body* body);
  void DestroyFixture(b2Fixture* fixture);
  void DetachFixtures(b2Body& body);
  void SyncBody(Rigidbody2D& rb);
  // Whether giving the body this pose would only set the pose: every shape's box stays where the
  // broad-phase tree has it, so the tree and its list of moved boxes stay as they are.
  bool MoveKeepsTree(const b2Body& body, const b2Vec2& position, float angle) const;
  // Gives a body the pose held back from it, before anything reads or rebuilds it or steps.
  void GiveHeldMove(Rigidbody2D& rb);
  void GiveHeldMove(b2Body& body);
  void SyncCollider(BoxCollider2D& collider);
  void BuildFixture(BoxCollider2D& collider, b2Body& body, const Vec2& scale);
  void PlaceStaticBody(BoxCollider2D& collider);
  // Whether ApplyForces has anything to do (a mass to set, a force or torque to apply or clear).
  static bool ForcesPending(const Rigidbody2D& rb);
  void ApplyForces(Rigidbody2D& rb);
  // Whether the step moved the body away from where its transform was last written or read.
  static bool BodyMoved(const Rigidbody2D& rb);
  void WriteBack(Rigidbody2D& rb);
  void RunDeferred();
  // Wakes a body (and restarts its sleep clock, as the library does).
  void Wake(b2Body& body);
  // Wakes a body and what touches it: moving a body by hand does not wake what rests on it.
  void WakeTouching(b2Body& body);
  // The library may have woken bodies where we cannot see it: no sleep clock is known now.
  void ForgetSleepClocks();
  // Whether the coming step could move nothing and only run the sleep clocks of bodies at rest
  // (no dynamic body, no contact, every kinematic body still and its clock known).
  bool StepIsIdle() const;
  // Does what the library's step does in that case: pairs looked for (none can form), clocks run,
  // a body at rest long enough put to sleep.
  void IdleStep(float dt);
  // After a real step: the clocks as the library ran them, where that can be told.
  void FollowSleepClocks(float dt, bool couldTouch);

  std::vector<Rigidbody2D*> bodies_;             // live rigidbodies in the order they came
  std::vector<BoxCollider2D*> colliders_;        // live colliders in the order they came
  std::vector<std::function<void()>> deferred_;  // asked for during a step
  std::vector<b2Fixture*> doomedFixtures_;       // freed right after the step
  std::vector<b2Body*> doomedBodies_;
  bool stepped_ = false;  // a real step has run (it sets the library's last step length)
};

}  // namespace eng
