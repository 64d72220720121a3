// [Physics][Rigidbody2D] kinematic bodies follow their transforms; switching type; clones.
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"

namespace physics_test {
namespace {

// Box2D keeps resting polygons a skin apart; this much above the exact height is still "resting on".
constexpr float kRestTolerance = 0.03f;

// A block left alone must not drift at all, hence the exact comparisons after a full second. Once
// its transform is set by hand, a single step has to bring the body there.
TEST(PhysicsKinematic, FollowsItsTransformAndIgnoresGravity) {
  PhysicsTestScene s;
  eng::GameObject* block = s.Box("Block", {0.0f, 5.0f}, Kind::Kinematic);
  s.Steps(50);
  EXPECT_FLOAT_EQ(Y(block), 5.0f);
  EXPECT_EQ(Body(block).position(), Vec2(0.0f, 5.0f));
  EXPECT_EQ(Body(block).velocity(), Vec2(0.0f));

  block->transform().setPosition({2.0f, 3.0f, 1.0f});
  block->transform().setEulerAngles({0.0f, 0.0f, 30.0f});
  s.Steps(1);
  EXPECT_NEAR(Body(block).position().x, 2.0f, 1e-6f);
  EXPECT_NEAR(Body(block).position().y, 3.0f, 1e-6f);
  EXPECT_NEAR(Body(block).rotation(), 30.0f, 1e-4f);
  // The body has no z, so writing its pose back must leave the object's own z alone.
  EXPECT_FLOAT_EQ(block->transform().position().z, 1.0f);
}

// The platform's top is at 0.5, so the unit box rests with its centre at 1.0. With the platform at
// -3 the top is at -2.5 and the box belongs at -2.0.
TEST(PhysicsKinematic, Resting_boxes_ride_a_moved_platform) {
  PhysicsTestScene s;
  eng::GameObject* platform = s.Box("Platform", {0.0f, 0.0f}, Kind::Kinematic, 0, {10.0f, 1.0f});
  eng::GameObject* box = s.Box("Box", {0.0f, 1.5f}, Kind::Dynamic);
  s.Steps(100);  // settled, and asleep by now
  EXPECT_NEAR(Y(box), 1.0f, kRestTolerance);

  // The box sleeps at this point, so the move has to wake it; otherwise it would stay in the air
  // at 1.0. The 3 units of fall take about 0.8 s of the 2 s that follow.
  platform->transform().setPosition({0.0f, -3.0f, 0.0f});
  s.Steps(100);
  EXPECT_NEAR(Y(platform), -3.0f, 1e-6f);
  EXPECT_NEAR(Y(box), -2.0f, kRestTolerance);
}

// Each switch must work on a body that is already in the world, and the second one must also clear
// the speed the fall has built up.
TEST(PhysicsKinematic, SwitchingTypeBothWays) {
  PhysicsTestScene s;
  eng::GameObject* block = s.Box("Block", {0.0f, 5.0f}, Kind::Kinematic);
  s.Steps(10);
  Body(block).setKinematic(false);
  EXPECT_FALSE(Body(block).isKinematic());
  s.Steps(25);
  // Half a second of fall is 0.5 * 9.81 * 0.25 = 1.23, so the block should be near 3.77 or lower;
  // 0.2 is slack. Its speed is then about -4.9, well past the -2 asked for.
  EXPECT_LT(Y(block), 5.0f - 0.5f * kG * 0.25f + 0.2f);
  EXPECT_LT(Body(block).velocity().y, -2.0f);

  // Turning kinematic stops it where it is.
  Body(block).setKinematic(true);
  const float stoppedAt = Y(block);
  EXPECT_EQ(Body(block).velocity(), Vec2(0.0f));
  s.Steps(25);
  EXPECT_FLOAT_EQ(Y(block), stoppedAt);
}

// A clone takes over settings such as the mass and the kinematic flag, but it must get a body and
// a fixture of its own.
TEST(PhysicsKinematic, CloneOfKinematicBlockMadeDynamicFalls) {
  PhysicsTestScene s;
  eng::GameObject* block = s.Box("Block", {0.0f, 5.0f}, Kind::Kinematic);
  Body(block).mass = 3.0f;
  s.Steps(5);
  ASSERT_EQ(s.world->bodyCount(), 1);

  eng::GameObject* copy = s.scene().Clone(*block, Vec3(2.0f, 5.0f, 0.0f), Vec3(0.0f));
  eng::Rigidbody2D& copied = Body(copy);
  EXPECT_TRUE(copied.isKinematic());
  EXPECT_FLOAT_EQ(copied.mass, 3.0f);
  // Shared pointers would let the copy move or destroy the original's body. The count below is
  // already 2 with no step in between.
  EXPECT_NE(copied.body, Body(block).body);
  EXPECT_NE(copy->GetComponent<eng::BoxCollider2D>()->fixture, block->GetComponent<eng::BoxCollider2D>()->fixture);
  EXPECT_EQ(s.world->bodyCount(), 2);

  copied.setKinematic(false);
  s.Steps(25);
  EXPECT_LT(Y(copy), 4.0f);
  // The original stays kinematic: the switch on the copy must not reach it.
  EXPECT_FLOAT_EQ(Y(block), 5.0f);
  // Its mass came along: an impulse of 3 changes its velocity by 1.
  const float vx = copied.velocity().x;
  copied.AddForce({3.0f, 0.0f}, eng::ForceMode2D::Impulse);
  EXPECT_NEAR(copied.velocity().x - vx, 1.0f, 1e-5f);
}

// The two steps give the world its chance to build a body for the template, and it must not take
// it. After cloning the count is 1 and not 2, so the template still has none.
TEST(PhysicsKinematic, ClonesOfTemplatesGetBodiesTemplatesDoNot) {
  PhysicsTestScene s;
  eng::GameObject* tpl = s.scene().CreateTemplate("Piece");
  tpl->AddComponent<eng::Rigidbody2D>();
  tpl->AddComponent<eng::BoxCollider2D>();
  s.Steps(2);
  EXPECT_EQ(s.world->bodyCount(), 0);

  eng::GameObject* piece = s.scene().Clone(*tpl, Vec3(0.0f, 2.0f, 0.0f), Vec3(0.0f));
  s.Steps(10);
  EXPECT_EQ(s.world->bodyCount(), 1);
  EXPECT_LT(Y(piece), 2.0f);
}

TEST(PhysicsKinematic, DynamicBodyPlacedByHandIsTeleported) {
  PhysicsTestScene s;
  eng::GameObject* box = s.Box("Box", {0.0f, 0.0f}, Kind::Dynamic);
  s.Steps(10);
  box->transform().setPosition({7.0f, 20.0f, 0.0f});
  s.Steps(1);
  EXPECT_NEAR(Body(box).position().x, 7.0f, 1e-5f);
  EXPECT_GT(Y(box), 19.9f);
  EXPECT_LT(Y(box), 20.0f);  // and keeps falling from there
}

}  // namespace
}  // namespace physics_test
