// [Scene][Transform] World values through parents, re-parenting, and exact quarter turns.
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

#include "engine/scene/Engine.h"

namespace glm {
// Readable failures instead of byte dumps.
static void PrintTo(const vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
}  // namespace glm

namespace {

using eng::GameObject;
using eng::Transform;
using eng::Vec3;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1.0e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << testing::PrintToString(actual);
  EXPECT_NEAR(actual.y, expected.y, tolerance) << testing::PrintToString(actual);
  EXPECT_NEAR(actual.z, expected.z, tolerance) << testing::PrintToString(actual);
}

// Same rotation as a pair of Euler angles, compared through where they send the axes.
void ExpectSameRotation(const Vec3& actualDegrees, const Vec3& expectedDegrees) {
  const glm::quat a = Transform::QuatFromEuler(actualDegrees);
  const glm::quat b = Transform::QuatFromEuler(expectedDegrees);
  // A quaternion and its negation are the same rotation, and different Euler triples can describe
  // one rotation, so components cannot be compared directly. Where the three unit axes land
  // settles it.
  for (const Vec3& axis : {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)}) ExpectNear(a * axis, b * axis, 1.0e-5f);
}

class Transforms : public testing::Test {
 protected:
  Transforms() { engine_.log().SetEcho(false); }
  Transform& Make(const char* name, const Vec3& position, float degreesZ, const Vec3& scale,
                  GameObject* parent = nullptr) {
    // The parent is set at creation, so the values that follow are local to it. The rotation is
    // about z alone; tests that tilt an object set its angles again afterwards.
    GameObject* object = scene().CreateObject(name, parent);
    object->transform().setLocalPosition(position);
    object->transform().setLocalEulerAngles({0.0f, 0.0f, degreesZ});
    object->transform().setLocalScale(scale);
    return object->transform();
  }
  eng::Scene& scene() { return engine_.scene(); }
  eng::Engine engine_;
};

TEST_F(Transforms, WorldValuesComeThroughTheParents) {
  // Grandparent at (10, 0) turned a quarter and scaled 2; parent 1 right of it; child 1 up from that.
  Transform& grand = Make("grand", {10, 0, 0}, 90, {2, 2, 1});
  Transform& parent = Make("parent", {1, 0, 0}, 90, {1, 3, 1}, &grand.gameObject());
  Transform& child = Make("child", {0, 1, 0}, -45, {0.5f, 1, 1}, &parent.gameObject());

  EXPECT_EQ(parent.position(), Vec3(10, 2, 0));  // (1, 0) scaled 2, turned a quarter
  EXPECT_EQ(child.position(), Vec3(10, -4, 0));  // (0, 1): scaled to (0, 3) and turned, moved by (1, 0), then again
  EXPECT_EQ(parent.eulerAngles(), Vec3(0, 0, 180));
  EXPECT_EQ(child.eulerAngles(), Vec3(0, 0, 135));
  // Scales multiply per axis without regard to the turns between them: x is 2 * 1 * 0.5, y is 2 *
  // 3 * 1.
  EXPECT_EQ(child.lossyScale(), Vec3(1, 6, 1));
  // By hand: (2, 0) scaled to (1, 0), turned -45 and moved: (0.7071, 0.2929); in the parent (0.1213, 0.7071);
  // in the grandparent (10 - 1.4142, 0.2426).
  ExpectNear(child.TransformPoint({2, 0, 0}), {8.5857864f, 0.2426407f, 0.0f});
  // An uneven scale above a 45 degree turn shears, so the way back cannot be worked out from the
  // child's world position, rotation and lossy scale alone.
  ExpectNear(child.InverseTransformPoint(child.TransformPoint({0.3f, -0.7f, 2.0f})), {0.3f, -0.7f, 2.0f});

  // The matrix agrees with the point walk.
  const glm::vec4 viaMatrix = child.localToWorldMatrix() * glm::vec4(0.3f, -0.7f, 2.0f, 1.0f);
  ExpectNear(Vec3(viaMatrix), child.TransformPoint({0.3f, -0.7f, 2.0f}));

  child.setPosition({0, 0, 5});
  ExpectNear(child.position(), {0, 0, 5});
  child.setEulerAngles({0, 0, 30});
  EXPECT_FLOAT_EQ(child.eulerAngles().z, 30.0f);
  // The parent stands at 180 in the world, so a world angle of 30 is stored as 30 - 180 = -150.
  EXPECT_FLOAT_EQ(child.localEulerAngles().z, -150.0f);
  // The move is along the world axes, not the child's own, which are turned by 30 degrees.
  child.Translate({1, 1, 0});
  ExpectNear(child.position(), {1, 1, 5});
}

TEST_F(Transforms, SetParentKeepsWorldValuesOrLocalOnes) {
  struct Case {
    bool worldPositionStays;
    Vec3 localPosition;
    float localZ;
    Vec3 localScale;
  };
  // The object: world (5, 3), 30 degrees, scale (2, 2, 1). The new parent: (1, 1), 90 degrees, scale 2.
  const Case cases[] = {{true, {1, -2, 0}, -60, {1, 1, 1}}, {false, {5, 3, 0}, 30, {2, 2, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.worldPositionStays);
    Transform& holder = Make("holder", {1, 1, 0}, 90, {2, 2, 1});
    Transform& object = Make("object", {5, 3, 0}, 30, {2, 2, 1});
    object.SetParent(&holder, c.worldPositionStays);
    EXPECT_EQ(object.parent(), &holder);
    EXPECT_EQ(holder.GetChild(0), &object);
    // When world values stay, the offset (4, 2) is turned back by 90 to (2, -4) and divided by the
    // scale 2, giving (1, -2). Otherwise the local values are carried over as they were and the
    // object moves in the world.
    EXPECT_EQ(object.localPosition(), c.localPosition);
    EXPECT_FLOAT_EQ(object.localEulerAngles().z, c.localZ);
    EXPECT_EQ(object.localScale(), c.localScale);
    if (c.worldPositionStays) {
      EXPECT_EQ(object.position(), Vec3(5, 3, 0));
      EXPECT_FLOAT_EQ(object.eulerAngles().z, 30.0f);
      EXPECT_EQ(object.lossyScale(), Vec3(2, 2, 1));
    }
    // Detached first, because destroying the holder would take a child with it and the object is
    // destroyed on its own below.
    object.SetParent(nullptr, c.worldPositionStays);
    EXPECT_EQ(holder.childCount(), 0);
    scene().DestroyImmediate(&holder.gameObject());
    scene().DestroyImmediate(&object.gameObject());
  }
}

TEST_F(Transforms, SetParentRefusesCyclesAndKeepsChildOrder) {
  Transform& a = Make("a", {}, 0, {1, 1, 1});
  Transform& b = Make("b", {}, 0, {1, 1, 1}, &a.gameObject());
  Transform& c = Make("c", {}, 0, {1, 1, 1}, &a.gameObject());
  // b is already below a, so this would close a loop, and the next call would make a its own
  // parent. Both are refused without effect, and a stays a root.
  a.SetParent(&b);
  a.SetParent(&a);
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_EQ(b.GetSiblingIndex(), 0);
  EXPECT_EQ(c.GetSiblingIndex(), 1);
  EXPECT_EQ(a.GetChild(2), nullptr);
  EXPECT_EQ(a.GetChild(-1), nullptr);
  // Leaving and coming back puts a child at the end, so b now follows c.
  b.SetParent(nullptr);
  b.SetParent(&a);
  EXPECT_EQ(a.GetChild(0), &c);
  EXPECT_EQ(a.GetChild(1), &b);
}

TEST_F(Transforms, SetSiblingIndexMovesAChildAndClampsTheIndex) {
  Transform& a = Make("a", {}, 0, {1, 1, 1});
  Transform& b = Make("b", {}, 0, {1, 1, 1}, &a.gameObject());
  Transform& c = Make("c", {}, 0, {1, 1, 1}, &a.gameObject());
  Transform& d = Make("d", {}, 0, {1, 1, 1}, &a.gameObject());
  d.SetSiblingIndex(1);
  EXPECT_EQ(a.GetChild(0), &b);
  EXPECT_EQ(a.GetChild(1), &d);
  EXPECT_EQ(a.GetChild(2), &c);
  b.SetSiblingIndex(99);
  EXPECT_EQ(a.GetChild(2), &b);
  b.SetSiblingIndex(-5);
  EXPECT_EQ(a.GetChild(0), &b);
  EXPECT_EQ(a.childCount(), 3);
  a.SetSiblingIndex(0);  // no parent: nothing to reorder
  EXPECT_EQ(a.parent(), nullptr);
}

// The playfield turns in quarter turns by moving blocks between turned holders: nothing may drift.
TEST_F(Transforms, QuarterTurnReparentingStaysExact) {
  Transform& left = Make("left", {-3, 7, 0}, 90, {1, 1, 1});
  Transform& right = Make("right", {4, -2, 0}, -90, {1, 1, 1});
  Transform& upside = Make("upside", {1, 1, 1}, 180, {1, 1, 1}, &right.gameObject());
  Transform& block = Make("block", {2, 5, 0}, 0, {1, 1, 1});
  Transform* holders[] = {&left, &right, &upside, nullptr};
  for (int cycle = 0; cycle < 4; ++cycle)
    for (Transform* holder : holders) {
      // Each pass derives new local values from the last ones, so an error could build up over the
      // 16 moves; the comparison is therefore exact. Under upside, which stands at (5, -3, 1)
      // turned 90, the block's local position is (8, 3, -1).
      block.SetParent(holder, true);
      EXPECT_EQ(block.position(), Vec3(2, 5, 0)) << "cycle " << cycle;
      EXPECT_EQ(block.eulerAngles(), Vec3(0, 0, 0)) << "cycle " << cycle;
    }
  EXPECT_EQ(block.localEulerAngles(), Vec3(0, 0, 0));
  EXPECT_EQ(block.localPosition(), Vec3(2, 5, 0));

  // Quarter turns about all three axes also come out without rounding dust.
  Transform& tilted = Make("tilted", {0, 0, 0}, 0, {1, 1, 1});
  tilted.setLocalEulerAngles({90, 0, 0});
  Transform& inside = Make("inside", {0, 1, 0}, 90, {1, 1, 1}, &tilted.gameObject());
  // The tilt about x sends y to z, so (0, 1, 0) lands on (0, 0, 1). The point (1, 0, 0) below
  // first turns to y, becomes (0, 2, 0) in the parent, then (0, 0, 2).
  EXPECT_EQ(inside.position(), Vec3(0, 0, 1));
  EXPECT_EQ(inside.TransformPoint({1, 0, 0}), Vec3(0, 0, 2));
}

TEST_F(Transforms, InverseTransformDirectionUsesRotationOnly) {
  struct Case {
    Vec3 parentEuler;
    Vec3 childEuler;
    Vec3 world;
    Vec3 local;
  };
  const Case cases[] = {
      {{0, 0, 90}, {0, 0, 0}, {1, 0, 0}, {0, -1, 0}},           {{0, 0, 30}, {0, 0, 60}, {0, 1, 0}, {1, 0, 0}},
      {{0, 0, -45}, {0, 0, 0}, {1, 1, 0}, {0, 1.41421356f, 0}}, {{90, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 90, 0}, {0, 0, 90}, {0, 1, 0}, {1, 0, 0}},           {{0, 90, 0}, {0, 0, 90}, {1, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.parentEuler) + " " + testing::PrintToString(c.childEuler));
    // Position and uneven scale must have no influence: a direction is turned back by the child's
    // world rotation and keeps its length, as (1, 1, 0) becoming (0, 1.414, 0) shows.
    Transform& parent = Make("parent", {3, 4, 5}, 0, {2, 3, 4});
    parent.setLocalEulerAngles(c.parentEuler);
    Transform& child = Make("child", {1, 1, 1}, 0, {5, 5, 5}, &parent.gameObject());
    child.setLocalEulerAngles(c.childEuler);
    ExpectNear(child.InverseTransformDirection(c.world), c.local);
    scene().DestroyImmediate(&parent.gameObject());
  }
}

TEST_F(Transforms, EulerAnglesRoundTripThroughRotations) {
  // The x angles stay inside -90 to 90, where the triple can be recovered from the rotation. At 90
  // itself y and z turn about the same axis and could not be told apart.
  const Vec3 angles[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {10, 20, 30}, {-60, 120, -150}, {89, -10, 5}};
  for (const Vec3& a : angles) {
    SCOPED_TRACE(testing::PrintToString(a));
    ExpectNear(Transform::EulerFromQuat(Transform::QuatFromEuler(a)), a, 1.0e-3f);
    // z is applied first, then x, then y.
    const glm::quat order = glm::angleAxis(glm::radians(a.y), Vec3(0, 1, 0)) *
                            glm::angleAxis(glm::radians(a.x), Vec3(1, 0, 0)) *
                            glm::angleAxis(glm::radians(a.z), Vec3(0, 0, 1));
    ExpectNear(Transform::QuatFromEuler(a) * Vec3(0.3f, 0.5f, 0.7f), order * Vec3(0.3f, 0.5f, 0.7f));

    // Through a turned parent and back.
    Transform& parent = Make("parent", {}, 0, {1, 1, 1});
    parent.setLocalEulerAngles({15, -25, 35});
    Transform& child = Make("child", {}, 0, {1, 1, 1}, &parent.gameObject());
    child.setEulerAngles(a);
    ExpectSameRotation(child.eulerAngles(), a);
    // Without a second argument the world rotation is kept, so the root's local angles must
    // describe the same rotation as a.
    child.SetParent(nullptr);
    ExpectSameRotation(child.localEulerAngles(), a);
    scene().DestroyImmediate(&parent.gameObject());
    scene().DestroyImmediate(&child.gameObject());
  }
}

TEST_F(Transforms, FlattenedScaleGivesFiniteLocalPoints) {
  Transform& flat = Make("flat", {1, 2, 3}, 0, {0, 1, 1});
  const Vec3 local = flat.InverseTransformPoint({5, 5, 5});
  // The x offset of 4 would be divided by a scale of 0; that axis gives 0, while y and z give 5 -
  // 2 and 5 - 3.
  EXPECT_EQ(local, Vec3(0, 3, 2));
  Transform& child = Make("child", {}, 0, {1, 1, 1});
  child.SetParent(&flat, true);
  // Under a parent flattened in x a world x cannot be reproduced, so the check asks for finite
  // numbers and not for the old position.
  EXPECT_TRUE(std::isfinite(child.localPosition().x));
  EXPECT_TRUE(std::isfinite(child.localScale().x));
}

}  // namespace

namespace {

// A world position read once is kept until something up the chain changes; every kind of change,
// at any level, must show at the next read, exactly as worked out afresh.
TEST_F(Transforms, AKeptWorldPositionFollowsEveryChangeUpTheChain) {
  Transform& grand = Make("grand", {10, 0, 0}, 90, {2, 2, 1});
  Transform& parent = Make("parent", {1, 0, 0}, 30, {1, 3, 1}, &grand.gameObject());
  Transform& child = Make("child", {0, 1, 0}, -45, {0.5f, 1, 1}, &parent.gameObject());
  Transform& other = Make("other", {-3, 4, 0}, 15, {1, 1, 1});
  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  // The changes run in this order on the same objects and are not undone, so each starts from what
  // the earlier ones left. After the parent moves to other, grand is no longer above the child
  // until the last entry attaches it there.
  const Change changes[] = {
      {"grandparent moved",
       [&] {
         grand.setLocalPosition({11, 1, 0});
       }},
      {"grandparent turned",
       [&] {
         grand.setLocalEulerAngles({0, 0, 45});
       }},
      {"grandparent scaled",
       [&] {
         grand.setLocalScale({3, 1, 1});
       }},
      {"parent placed in the world",
       [&] {
         parent.setPosition({2, 2, 0});
       }},
      {"parent turned in the world",
       [&] {
         parent.setEulerAngles({0, 0, 10});
       }},
      {"parent tilted", [&] { parent.setRotation(glm::angleAxis(0.3f, glm::vec3(1, 0, 0))); }},
      {"parent moved to another parent", [&] { parent.SetParent(&other, false); }},
      {"child moved",
       [&] {
         child.setLocalPosition({1, 2, 0});
       }},
      {"child placed in the world",
       [&] {
         child.setPosition({5, 5, 0});
       }},
      {"child moved to the root and back",
       [&] {
         // Both moves happen before the next read. The second keeps local values, so the child's
         // old world numbers become local ones under grand and its world position changes.
         child.SetParent(nullptr, true);
         child.SetParent(&grand, false);
       }},
  };
  for (const Change& c : changes) {
    (void)child.position();
    // The read before this fills the kept position, so a change that failed to mark it outdated
    // would show up as the old value below.
    c.apply();
    const Transform* up = child.parent();
    const Vec3 expected = up ? up->TransformPoint(child.localPosition()) : child.localPosition();
    EXPECT_EQ(child.position(), expected) << c.name;
    EXPECT_EQ(child.position(), expected) << c.name << ", read again";
  }
}

}  // namespace
