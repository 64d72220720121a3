// [Physics][Layers] the layer-pair collision switch, on new and existing contacts.
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"
#include "engine/physics/LayerCollisionMatrix.h"

namespace physics_test {
namespace {

// Slack for the thin gap that Box2D leaves between resting polygons.
constexpr float kRestTolerance = 0.03f;
constexpr int kPlayer = 8;
constexpr int kGround = 10;

// SetIgnore answers whether the matrix changed, not whether the pair is ignored. The order of the
// two layers makes no difference, and a layer may be paired with itself.
TEST(PhysicsLayerMatrix, SymmetricDefaultsToCollideAndIgnoresBadLayers) {
  eng::LayerCollisionMatrix m;
  EXPECT_FALSE(m.Ignores(3, 4));
  EXPECT_TRUE(m.SetIgnore(3, 4, true));
  EXPECT_FALSE(m.SetIgnore(4, 3, true));  // no change
  EXPECT_TRUE(m.Ignores(4, 3));
  EXPECT_FALSE(m.Ignores(3, 5));
  EXPECT_TRUE(m.SetIgnore(31, 31, true));
  EXPECT_TRUE(m.Ignores(31, 31));
  // Layers run from 0 to 31. One outside that range changes nothing, and asking about it reads as
  // colliding.
  EXPECT_FALSE(m.SetIgnore(-1, 4, true));
  EXPECT_FALSE(m.SetIgnore(4, 32, true));
  EXPECT_FALSE(m.Ignores(-1, 4));
  EXPECT_TRUE(m.SetIgnore(3, 4, false));
  EXPECT_FALSE(m.Ignores(3, 4));
}

// The floors are made by member initializers, which run after the base constructor, so the engine
// and the world already exist. The tops are at 0 and -5, and unit boxes rest on them at 0.5 and
// -4.5.
struct LayeredScene : PhysicsTestScene {
  eng::GameObject* floor = Floor("Floor", 0.0f, kGround);
  eng::GameObject* lowFloor = Floor("LowFloor", -5.0f, kGround);
};

// The switch has to act on a contact that already exists and on a body that sleeps, not only on
// pairs that meet later.
TEST(PhysicsLayers, SwitchOffDropsARestingBoxAndSwitchOnCatchesItAgain) {
  LayeredScene s;
  eng::GameObject* box = s.Box("Box", {0.0f, 1.0f}, Kind::Dynamic, kPlayer);
  s.Steps(100);  // resting contact, body asleep
  ASSERT_NEAR(Y(box), 0.5f, kRestTolerance);

  s.world->IgnoreLayerCollision(kPlayer, kGround);
  EXPECT_TRUE(s.world->GetIgnoreLayerCollision(kGround, kPlayer));
  // In 0.6 s the box falls about 1.8, to around -1.3: its centre is past the top floor's underside
  // at -1 but still far above the low floor.
  s.Steps(30);
  EXPECT_LT(Y(box), -0.6f);  // through the floor it stood on
  EXPECT_GT(Y(box), -4.0f);

  s.world->IgnoreLayerCollision(kPlayer, kGround, false);
  EXPECT_FALSE(s.world->GetIgnoreLayerCollision(kPlayer, kGround));
  s.Steps(100);
  EXPECT_NEAR(Y(box), -4.5f, kRestTolerance);  // the lower floor stops the same box

  eng::GameObject* next = s.Box("Next", {3.0f, 2.0f}, Kind::Dynamic, kPlayer);
  s.Steps(100);
  EXPECT_NEAR(Y(next), 0.5f, kRestTolerance);  // and the next one stops on the top floor
}

// Both floors are on the ignored layer, so the ghost falls past them; two seconds take it to about
// -17.8. Layer 9 is in no ignored pair, and ignoring player with ground says nothing about player
// with player.
TEST(PhysicsLayers, OnlyTheIgnoredPairPassesThrough) {
  LayeredScene s;
  s.world->IgnoreLayerCollision(kPlayer, kGround);
  eng::GameObject* ghost = s.Box("Ghost", {0.0f, 2.0f}, Kind::Dynamic, kPlayer);
  eng::GameObject* solid = s.Box("Solid", {3.0f, 2.0f}, Kind::Dynamic, 9);
  // Two player boxes still collide with each other.
  eng::GameObject* a = s.Box("A", {-5.0f, 2.0f}, Kind::Kinematic, kPlayer);
  eng::GameObject* b = s.Box("B", {-5.0f, 4.0f}, Kind::Dynamic, kPlayer);
  s.Steps(100);
  EXPECT_LT(Y(ghost), -10.0f);
  EXPECT_NEAR(Y(solid), 0.5f, kRestTolerance);
  EXPECT_NEAR(Y(b), Y(a) + 1.0f, kRestTolerance);
}

// The pair's setting stays the same here; the object changes sides. Its resting contact has to be
// judged anew on the layer change, and again in mid-fall, where only the low floor is left to
// catch it.
TEST(PhysicsLayers, ChangingAnObjectsLayerRefilters) {
  LayeredScene s;
  s.world->IgnoreLayerCollision(kPlayer, kGround);
  eng::GameObject* box = s.Box("Box", {0.0f, 1.0f}, Kind::Dynamic, 9);
  s.Steps(100);
  ASSERT_NEAR(Y(box), 0.5f, kRestTolerance);
  box->setLayer(kPlayer);
  s.Steps(30);
  EXPECT_LT(Y(box), -0.6f);
  box->setLayer(9);
  s.Steps(100);
  EXPECT_NEAR(Y(box), -4.5f, kRestTolerance);
}

}  // namespace
}  // namespace physics_test
