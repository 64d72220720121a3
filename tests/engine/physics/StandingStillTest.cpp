// [Physics][Transform chain] bodies and shapes that stood still pick up a change made anywhere up
// their parent chain, or one made to the components alone.
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"

namespace physics_test {
namespace {

constexpr float kRestTolerance = 0.03f;

// A wide kinematic platform at the origin, two levels below the scene root.
struct Chain {
  eng::GameObject* grandparent;
  eng::GameObject* parent;
  eng::GameObject* platform;
};

Chain PlatformChain(PhysicsTestScene& s) {
  Chain c{};
  c.grandparent = s.scene().CreateObject("Grandparent");
  c.parent = s.scene().CreateObject("Parent", c.grandparent);
  c.parent->transform().setPosition({0.0f, -1.5f, 0.0f});
  c.platform = s.Box("Platform", {0.0f, 0.0f}, Kind::Kinematic, 0, {10.0f, 1.0f}, c.parent);
  return c;
}

struct MoveCase {
  const char* name;
  void (*move)(Chain&);  // takes the platform 3 down, to y -3
};

class PhysicsStandingStill : public ::testing::TestWithParam<MoveCase> {};

TEST_P(PhysicsStandingStill, PlatformMovedThroughItsChainCarriesItsLoad) {
  PhysicsTestScene s;
  Chain chain = PlatformChain(s);
  eng::GameObject* box = s.Box("Box", {0.0f, 1.5f}, Kind::Dynamic);
  s.Steps(100);  // settled and asleep; the platform has long stood still
  ASSERT_NEAR(Y(box), 1.0f, kRestTolerance);

  GetParam().move(chain);
  s.Steps(100);
  ASSERT_NEAR(Y(chain.platform), -3.0f, 1e-5f);
  EXPECT_NEAR(Body(chain.platform).position().y, -3.0f, 1e-5f);
  EXPECT_NEAR(Y(box), -2.0f, kRestTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, PhysicsStandingStill,
    ::testing::Values(MoveCase{"Own",
                               [](Chain& c) {
                                 c.platform->transform().setPosition({0.0f, -3.0f, 0.0f});
                               }},
                      MoveCase{"Parent",
                               [](Chain& c) {
                                 c.parent->transform().setLocalPosition({0.0f, -4.5f, 0.0f});
                               }},
                      MoveCase{"Grandparent",
                               [](Chain& c) {
                                 c.grandparent->transform().setPosition({0.0f, -3.0f, 0.0f});
                               }},
                      // The parent sits 1.5 below the platform: half a turn about it puts the platform 1.5 below it.
                      MoveCase{"ParentTurnsHalf",
                               [](Chain& c) {
                                 c.parent->transform().setLocalPosition({0.0f, 0.0f, 0.0f});
                                 c.platform->transform().setLocalPosition({0.0f, 1.5f, 0.0f});
                                 c.parent->transform().setPosition({0.0f, -1.5f, 0.0f});
                                 c.parent->transform().setLocalEulerAngles({0.0f, 0.0f, 180.0f});
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsStandingStill, TurningParentTurnsTheBody) {
  PhysicsTestScene s;
  Chain chain = PlatformChain(s);
  s.Steps(10);
  chain.grandparent->transform().setLocalEulerAngles({0.0f, 0.0f, 30.0f});
  s.Steps(1);
  EXPECT_NEAR(Body(chain.platform).rotation(), 30.0f, 1e-4f);
}

TEST(PhysicsStandingStill, FloorThickenedThroughItsParentsScaleLiftsItsLoad) {
  PhysicsTestScene s;
  eng::GameObject* holder = s.scene().CreateObject("Holder");
  holder->transform().setPosition({0.0f, -0.5f, 0.0f});
  s.Box("Floor", {0.0f, -0.5f}, Kind::Static, 0, {20.0f, 1.0f}, holder);
  eng::GameObject* box = s.Box("Box", {0.0f, 1.0f}, Kind::Dynamic);
  s.Steps(100);
  ASSERT_NEAR(Y(box), 0.5f, kRestTolerance);

  holder->transform().setLocalScale({1.0f, 3.0f, 1.0f});  // the floor's top goes from 0 to 1
  s.Steps(100);
  EXPECT_NEAR(Y(box), 1.5f, kRestTolerance);
}

TEST(PhysicsStandingStill, ColliderTakesABodyAddedLaterAndKeepsItsPlaceWhenItGoes) {
  PhysicsTestScene s;
  s.Floor("Floor", 0.0f);
  eng::GameObject* crate = s.Box("Crate", {0.0f, 3.0f}, Kind::Static);
  s.Steps(20);
  ASSERT_EQ(s.world->bodyCount(), 2);
  ASSERT_FLOAT_EQ(Y(crate), 3.0f);

  crate->AddComponent<eng::Rigidbody2D>();
  s.Steps(100);
  EXPECT_EQ(s.world->bodyCount(), 2);  // its static box went
  EXPECT_NEAR(Y(crate), 0.5f, kRestTolerance);

  crate->transform().setPosition({0.0f, 4.0f, 0.0f});
  s.scene().DestroyImmediate(crate->GetComponent<eng::Rigidbody2D>());
  s.Steps(20);
  EXPECT_EQ(s.world->bodyCount(), 2);  // a static box again, where the object stands
  EXPECT_FLOAT_EQ(Y(crate), 4.0f);
  eng::GameObject* box = s.Box("Box", {0.0f, 6.0f}, Kind::Dynamic);
  s.Steps(100);
  EXPECT_NEAR(Y(box), 5.0f, kRestTolerance);
}

}  // namespace
}  // namespace physics_test
