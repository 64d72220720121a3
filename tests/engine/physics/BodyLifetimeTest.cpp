// [Physics][Lifetime] bodies live and die with their components; changes during a step wait for it.
#include <gtest/gtest.h>

#include <vector>

#include "PhysicsTestScene.h"

namespace physics_test {
namespace {

// Checks when physics bodies appear in and leave the world as objects and components are
// destroyed, switched off, switched back on or added. Each test builds a small scene, runs it in
// fixed steps and reads two things: the world's body count, and box heights, which show whether a
// support is really there. Changes made between steps and changes made from a contact handler
// inside a step are covered separately, since the latter are held back until the step is over.
constexpr float kRestTolerance = 0.03f;

TEST(PhysicsLifetime, BodiesGoWithTheirObjectsAndComponents) {
  PhysicsTestScene s;
  eng::GameObject* floor = s.Floor("Floor", 0.0f);
  eng::GameObject* box = s.Box("Box", {0.0f, 1.0f}, Kind::Dynamic);
  eng::GameObject* other = s.Box("Other", {5.0f, 1.0f}, Kind::Dynamic);
  s.Steps(100);
  ASSERT_EQ(s.world->bodyCount(), 3);
  ASSERT_NEAR(Y(box), 0.5f, kRestTolerance);

  s.scene().Destroy(other);  // at the end of the frame
  s.Steps(1);
  EXPECT_EQ(s.world->bodyCount(), 2);

  s.scene().Destroy(floor);
  s.Steps(30);
  EXPECT_EQ(s.world->bodyCount(), 1);
  EXPECT_LT(Y(box), -0.5f);  // its floor went, so it falls

  s.scene().DestroyImmediate(box);
  // Checked without a step in between: an immediate destroy takes the body along at once, unlike
  // the two above that needed a step.
  EXPECT_EQ(s.world->bodyCount(), 0);
  s.Steps(1);
}

TEST(PhysicsLifetime, DeactivatedObjectsLeaveTheWorldAndComeBack) {
  PhysicsTestScene s;
  s.Floor("Floor", 0.0f);
  eng::GameObject* box = s.Box("Box", {0.0f, 3.0f}, Kind::Dynamic);
  s.Steps(5);
  box->SetActive(false);
  // Leaving the world does not wait for a step either.
  EXPECT_EQ(s.world->bodyCount(), 1);
  const float frozenAt = Y(box);
  s.Steps(20);
  EXPECT_FLOAT_EQ(Y(box), frozenAt);

  box->SetActive(true);
  s.Steps(100);
  EXPECT_EQ(s.world->bodyCount(), 2);
  EXPECT_NEAR(Y(box), 0.5f, kRestTolerance);
}

TEST(PhysicsLifetime, RemovedColliderLetsTheBoxFallAndDisabledBodyLeavesAStaticBox) {
  PhysicsTestScene s;
  eng::GameObject* floor = s.Floor("Floor", 0.0f);
  eng::GameObject* box = s.Box("Box", {0.0f, 1.0f}, Kind::Dynamic);
  eng::GameObject* stand = s.Box("Stand", {4.0f, 3.0f}, Kind::Dynamic);
  eng::GameObject* onStand = s.Box("OnStand", {4.0f, 4.5f}, Kind::Dynamic);
  s.Steps(10);
  Body(stand).setEnabled(false);  // no body any more: its collider stays as a static box
  const float standsAt = Y(stand);
  EXPECT_LT(standsAt, 3.0f);
  s.Steps(100);
  EXPECT_FLOAT_EQ(Y(stand), standsAt);
  // Both boxes are one unit high, so their centres rest one unit apart. It also shows that the
  // collider left behind still carries weight.
  EXPECT_NEAR(Y(onStand), Y(stand) + 1.0f, kRestTolerance);
  EXPECT_NEAR(Y(box), 0.5f, kRestTolerance);

  // Only the collider goes; the floor object stays in the scene.
  s.scene().DestroyImmediate(floor->GetComponent<eng::BoxCollider2D>());
  s.Steps(30);
  EXPECT_LT(Y(box), -0.5f);
}

TEST(PhysicsLifetime, ChangesMadeDuringAStepWaitForItsEnd) {
  PhysicsTestScene s;
  eng::GameObject* floor = s.Floor("Floor", 0.0f);
  eng::GameObject* box = s.Box("Box", {0.0f, 2.0f}, Kind::Dynamic);
  eng::Rigidbody2D* added = nullptr;
  int contacts = 0;
  bool stepping = false;
  // Stays -1 if the handler never ran.
  int bodiesDuringStep = -1;
  s.world->SetContactBeginHandler([&](eng::BoxCollider2D&, eng::BoxCollider2D&) {
    ++contacts;
    stepping = s.world->isStepping();
    // Made kinematic and stopped, the box should stay where it touched although its floor is
    // destroyed next.
    Body(box).setKinematic(true);
    Body(box).setVelocity({0.0f, 0.0f});
    s.scene().DestroyImmediate(floor);
    eng::GameObject* fresh = s.Box("Fresh", {10.0f, 0.0f}, Kind::Dynamic);
    added = &Body(fresh);
    added->setVelocity({1.0f, 0.0f});
    s.world->IgnoreLayerCollision(0, 5);
    bodiesDuringStep = s.world->bodyCount();
  });
  // Ends with the first step that has a contact, so the checks below see the world right after
  // that step.
  for (int i = 0; i < 100 && contacts == 0; ++i) s.Steps(1);
  ASSERT_EQ(contacts, 1);
  EXPECT_TRUE(stepping);
  // The box and the floor: the destroyed floor is still counted, the fresh box not yet.
  EXPECT_EQ(bodiesDuringStep, 2);      // nothing made or freed inside the step
  EXPECT_EQ(s.world->bodyCount(), 1);  // the floor's static body went right after it
  EXPECT_FALSE(s.world->isStepping());
  // Set as (0, 5) and read as (5, 0): the order of the pair does not matter.
  EXPECT_TRUE(s.world->GetIgnoreLayerCollision(5, 0));

  const float stoppedAt = Y(box);
  s.Steps(20);
  EXPECT_EQ(s.world->bodyCount(), 2);  // the new body joined at the next step
  EXPECT_TRUE(Body(box).isKinematic());
  EXPECT_FLOAT_EQ(Y(box), stoppedAt);
  ASSERT_NE(added, nullptr);
  EXPECT_NEAR(added->velocity().x, 1.0f, 1e-5f);
  EXPECT_EQ(contacts, 1);
}

TEST(PhysicsLifetime, ComponentsWithoutAWorldKeepTheirSettings) {
  eng::Engine engine;
  engine.log().SetEcho(false);
  eng::GameObject* box = engine.scene().CreateObject("Box");
  auto* rb = box->AddComponent<eng::Rigidbody2D>();
  box->AddComponent<eng::BoxCollider2D>();
  rb->mass = 2.0f;
  rb->setVelocity({1.0f, 0.0f});
  // An impulse of 2 on a mass of 2 adds 1 to the speed of 1, giving 2 even without a body.
  rb->AddForce({2.0f, 0.0f}, eng::ForceMode2D::Impulse);
  EXPECT_EQ(rb->velocity(), Vec2(2.0f, 0.0f));
  for (int i = 0; i < 5; ++i) engine.Frame(kStep);
  EXPECT_EQ(rb->body, nullptr);
  // The velocity is kept but nothing moves the object, as no world steps it.
  EXPECT_EQ(rb->position(), Vec2(0.0f));
}

}  // namespace
}  // namespace physics_test
