// [Physics][BoxCollider2D] shapes follow the object's scale, offset and parents.
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"

namespace physics_test {
namespace {

// Checks that a box collider's shape matches its object by letting a box drop on a floor and
// reading the height at which it comes to rest. The parameterized test covers scale, offset and
// parent scale set before the first step. The other two change the scale, the size or the floor's
// position between steps and expect the shapes to follow.
constexpr float kRestTolerance = 0.03f;

struct ScaleCase {
  const char* name;
  Vec3 scale;
  Vec2 offset;
  float parentScale;  // 1: no parent
  // Half the scaled height less the scaled offset. For OffsetScales that is 0.25 - 1.0 * 0.5 =
  // -0.25: the box sits above the object, so the object ends up below the floor's top.
  float restY;        // object height when resting on a floor whose top is at 0
};

class PhysicsColliderScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(PhysicsColliderScale, RestsAtTheHeightOfItsScaledBox) {
  const ScaleCase& c = GetParam();
  PhysicsTestScene s;
  s.Floor("Floor", 0.0f);
  eng::GameObject* parent = nullptr;
  if (c.parentScale != 1.0f) {
    parent = s.scene().CreateObject("Parent");
    parent->transform().setLocalScale(Vec3(c.parentScale));
  }
  eng::GameObject* box = s.Box("Box", {0.0f, 2.0f}, Kind::Dynamic, 0, {1.0f, 1.0f}, parent);
  box->transform().setLocalScale(c.scale);
  box->GetComponent<eng::BoxCollider2D>()->offset = c.offset;
  s.Steps(150);
  EXPECT_NEAR(Y(box), c.restY, kRestTolerance);
  // Tighter on the low side: the box may sink no more than 0.005 into the floor.
  EXPECT_GE(Y(box), c.restY - 0.005f);
}

// Mirrored has a negative width, which must still give a solid box of the same size. ParentScale
// halves a unit box through its parent alone, so it rests at 0.25.
INSTANTIATE_TEST_SUITE_P(Cases, PhysicsColliderScale,
                         ::testing::Values(ScaleCase{"Unit", {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f}, 1.0f, 0.5f},
                                           ScaleCase{"Half", {0.5f, 0.5f, 1.0f}, {0.0f, 0.0f}, 1.0f, 0.25f},
                                           ScaleCase{"WideFlat", {3.0f, 0.4f, 1.0f}, {0.0f, 0.0f}, 1.0f, 0.2f},
                                           ScaleCase{"Mirrored", {-0.5f, 0.5f, 1.0f}, {0.0f, 0.0f}, 1.0f, 0.25f},
                                           ScaleCase{"OffsetScales", {0.5f, 0.5f, 1.0f}, {0.0f, 1.0f}, 1.0f, -0.25f},
                                           ScaleCase{"ParentScale", {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f}, 0.5f, 0.25f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsColliderScale, ShapeIsRemadeWhenTheScaleOrSizeChanges) {
  PhysicsTestScene s;
  s.Floor("Floor", 0.0f);
  eng::GameObject* box = s.Box("Box", {0.0f, 1.0f}, Kind::Dynamic);
  box->transform().setLocalScale({0.5f, 0.5f, 1.0f});
  auto* collider = box->GetComponent<eng::BoxCollider2D>();
  s.Steps(100);
  ASSERT_NEAR(Y(box), 0.25f, kRestTolerance);
  EXPECT_EQ(collider->builtScale, Vec2(0.5f, 0.5f));

  // Twice as high now, so the centre has to be pushed up from 0.25 to 1.0.
  box->transform().setLocalScale({1.0f, 2.0f, 1.0f});
  s.Steps(100);
  EXPECT_NEAR(Y(box), 1.0f, kRestTolerance);

  // Size and scale multiply: 0.5 * 2.0 is a height of 1, resting at 0.5.
  collider->size = {1.0f, 0.5f};
  s.Steps(100);
  EXPECT_NEAR(Y(box), 0.5f, kRestTolerance);
}

TEST(PhysicsColliderScale, StaticBoxFollowsItsObject) {
  PhysicsTestScene s;
  eng::GameObject* floor = s.Floor("Floor", 0.0f);
  eng::GameObject* box = s.Box("Box", {0.0f, 1.0f}, Kind::Dynamic);
  s.Steps(100);
  // This brings the floor's top to -2, so the box has to fall after it and rest half a unit
  // higher, at -1.5.
  floor->transform().setPosition({0.0f, -2.5f, 0.0f});
  s.Steps(100);
  EXPECT_NEAR(Y(box), -1.5f, kRestTolerance);
}

}  // namespace
}  // namespace physics_test
