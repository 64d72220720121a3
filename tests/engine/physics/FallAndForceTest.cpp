// [Physics][Rigidbody2D] gravity, forces and impulses.
#include <gtest/gtest.h>

#include <glm/trigonometric.hpp>

#include "PhysicsTestScene.h"

namespace physics_test {
namespace {

// Fifty steps of 0.02 s make one second. Box2D adds gravity to the velocity before it moves the
// body, so step n falls by n * g * dt^2, and the sum is 9.81 * 0.0004 * 1275 = 5.003. The box ends
// near y 4.997, a little below the 5.095 of the exact formula.
TEST(PhysicsFall, DynamicBoxFallsUnderGravityAndWritesItsTransform) {
  PhysicsTestScene s;
  eng::GameObject* box = s.Box("Box", {1.0f, 10.0f}, Kind::Dynamic);
  // Box() leaves z at 0, so z is set here to a value the physics could not produce by chance; the
  // last check needs it.
  box->transform().setPosition({1.0f, 10.0f, 3.0f});
  EXPECT_EQ(s.world->gravity(), Vec2(0.0f, -kG));

  const int steps = 50;
  s.Steps(steps);
  const float t = steps * kStep;
  // Box2D integrates velocity first, which runs ahead of 0.5 g t^2 by 0.5 g dt t.
  const float expected = 10.0f - 0.5f * kG * t * t;
  // The tolerance is the known lead of the integration, 0.5 * 9.81 * 0.02 * 1 = 0.098, plus 0.01
  // for rounding. The next check pins the side: the box must be lower than the formula says, never
  // higher.
  EXPECT_NEAR(Y(box), expected, 0.5f * kG * kStep * t + 0.01f);
  EXPECT_LT(Y(box), expected);
  EXPECT_NEAR(Body(box).velocity().y, -kG * t, 1e-3f);
  EXPECT_FLOAT_EQ(Body(box).position().y, Y(box));
  EXPECT_FLOAT_EQ(box->transform().position().x, 1.0f);
  EXPECT_FLOAT_EQ(box->transform().position().z, 3.0f);  // z is ours, not the physics'
}

// The scale multiplies whatever the world's gravity is at the time of a step, so it has to hold
// for the first gravity and again after the change, in another direction.
TEST(PhysicsFall, GravityScaleAndWorldGravity) {
  PhysicsTestScene s;
  eng::GameObject* light = s.Box("Light", {0.0f, 0.0f}, Kind::Dynamic);
  eng::GameObject* floating = s.Box("Floating", {5.0f, 0.0f}, Kind::Dynamic);
  Body(light).gravityScale = 0.5f;
  Body(floating).gravityScale = 0.0f;
  s.Steps(25);
  // 25 steps are 0.5 s, which is the last 0.5f here; the first one is the gravity scale. The speed
  // is -2.45.
  EXPECT_NEAR(Body(light).velocity().y, -0.5f * kG * 0.5f, 1e-3f);
  EXPECT_FLOAT_EQ(Y(floating), 0.0f);

  s.world->setGravity({2.0f, 0.0f});
  EXPECT_EQ(s.world->gravity(), Vec2(2.0f, 0.0f));
  const float vx = Body(light).velocity().x;
  s.Steps(10);
  // Only the gain since the change is measured: 0.5 scale * 2.0 * 0.2 s = 0.2. The fall along y
  // gathered earlier does not enter it.
  EXPECT_NEAR(Body(light).velocity().x - vx, 0.5f * 2.0f * 10 * kStep, 1e-4f);
}

// One push and the velocity expected at three moments. Together they tell the modes apart: an
// impulse shows before any step, a force only after one, and neither may show twice.
struct PushCase {
  const char* name;
  eng::ForceMode2D mode;
  Vec2 push;
  float mass;
  Vec2 size;
  Vec2 velocityAtOnce;     // before any step
  Vec2 velocityAfterStep;  // after one step
  Vec2 velocityAfterTwo;   // the push acts no longer than its step
};

// Adds nothing to the gtest base; it exists so that the cases below have a suite of their own
// name.
class PhysicsPush : public ::testing::TestWithParam<PushCase> {};

// The first force gives 10 * 0.02 / 2 = 0.1 and the first impulse 10 / 2 = 5. The 3 by 1 box shows
// that mass is a total and no density: -30 * 0.02 / 6 = -0.1, whereas 6 per unit of area would
// make it 18 and give -0.033.
TEST_P(PhysicsPush, ChangesVelocityByItsMode) {
  const PushCase& c = GetParam();
  PhysicsTestScene s;
  // Without this each step would add -0.196 to the y velocity and hide what the push did.
  s.world->setGravity({0.0f, 0.0f});
  eng::GameObject* box = s.Box("Box", {0.0f, 0.0f}, Kind::Dynamic, 0, c.size);
  Body(box).mass = c.mass;
  s.Steps(1);  // shapes built, nothing moving
  Body(box).AddForce(c.push, c.mode);
  EXPECT_NEAR(Body(box).velocity().x, c.velocityAtOnce.x, 1e-5f);
  EXPECT_NEAR(Body(box).velocity().y, c.velocityAtOnce.y, 1e-5f);
  s.Steps(1);
  EXPECT_NEAR(Body(box).velocity().x, c.velocityAfterStep.x, 1e-5f);
  EXPECT_NEAR(Body(box).velocity().y, c.velocityAfterStep.y, 1e-5f);
  s.Steps(1);
  EXPECT_NEAR(Body(box).velocity().x, c.velocityAfterTwo.x, 1e-5f);
  EXPECT_NEAR(Body(box).velocity().y, c.velocityAfterTwo.y, 1e-5f);
}

// dv = F dt / m for a force over one 0.02 s step; dv = J / m for an impulse, at once.
INSTANTIATE_TEST_SUITE_P(Modes, PhysicsPush,
                         ::testing::Values(PushCase{"ForceOverOneStep",
                                                    eng::ForceMode2D::Force,
                                                    {10.0f, 0.0f},
                                                    2.0f,
                                                    {1.0f, 1.0f},
                                                    {0.0f, 0.0f},
                                                    {0.1f, 0.0f},
                                                    {0.1f, 0.0f}},
                                           PushCase{"ImpulseAtOnce",
                                                    eng::ForceMode2D::Impulse,
                                                    {10.0f, 0.0f},
                                                    2.0f,
                                                    {1.0f, 1.0f},
                                                    {5.0f, 0.0f},
                                                    {5.0f, 0.0f},
                                                    {5.0f, 0.0f}},
                                           PushCase{"MassIsTotalForAnySize",
                                                    eng::ForceMode2D::Impulse,
                                                    {0.0f, 6.0f},
                                                    3.0f,
                                                    {2.0f, 0.5f},
                                                    {0.0f, 2.0f},
                                                    {0.0f, 2.0f},
                                                    {0.0f, 2.0f}},
                                           PushCase{"ForceOnHeavyWideBox",
                                                    eng::ForceMode2D::Force,
                                                    {0.0f, -30.0f},
                                                    6.0f,
                                                    {3.0f, 1.0f},
                                                    {0.0f, 0.0f},
                                                    {0.0f, -0.1f},
                                                    {0.0f, -0.1f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two forces of 5 must act as one of 10, wait through a frame that runs no step, and then act in
// full.
TEST(PhysicsPush, ForcesAddUpUntilTheNextStepOnly) {
  PhysicsTestScene s;
  s.world->setGravity({0.0f, 0.0f});
  eng::GameObject* box = s.Box("Box", {0.0f, 0.0f}, Kind::Dynamic);
  Body(box).AddForce({5.0f, 0.0f});
  Body(box).AddForce({5.0f, 0.0f});
  s.engine.Frame(0.005f);  // too short for a step: the forces wait
  EXPECT_FLOAT_EQ(Body(box).velocity().x, 0.0f);
  // Even with the 0.005 s left from the frame before, 0.025 s holds just one step of 0.02 s, so
  // the sum is spent once: 10 * 0.02 = 0.2.
  s.engine.Frame(kStep);
  // The divisor is the mass a new body starts with, as this test sets none.
  EXPECT_NEAR(Body(box).velocity().x, 10.0f * kStep / 1.0f, 1e-5f);
}

TEST(PhysicsPush, TorqueByModeUsesTheBoxInertia) {
  PhysicsTestScene s;
  s.world->setGravity({0.0f, 0.0f});
  eng::GameObject* spun = s.Box("Spun", {0.0f, 0.0f}, Kind::Dynamic);
  eng::GameObject* kicked = s.Box("Kicked", {5.0f, 0.0f}, Kind::Dynamic);
  for (eng::GameObject* o : {spun, kicked}) {
    Body(o).mass = 2.0f;
    // Drag would slow the spin in each step, and the exact values below would no longer hold.
    Body(o).angularDrag = 0.0f;
  }
  s.Steps(1);
  // A solid box has m (w^2 + h^2) / 12, here 1/3. The impulse of 1 then gives 3 rad/s, about 171.9
  // degrees per second.
  const float inertia = 2.0f * (1.0f + 1.0f) / 12.0f;  // unit box of 2 kg
  Body(spun).AddTorque(1.0f);
  Body(kicked).AddTorque(1.0f, eng::ForceMode2D::Impulse);
  EXPECT_NEAR(Body(kicked).angularVelocity(), glm::degrees(1.0f / inertia), 1e-3f);
  // Two steps, though the torque acts in the first alone: 0.02 / (1/3) = 0.06 rad/s, about 3.44
  // degrees per second. If it acted in both, the spin would be twice that.
  s.Steps(2);
  EXPECT_NEAR(Body(spun).angularVelocity(), glm::degrees(1.0f * kStep / inertia), 1e-3f);
  // The object turns with its body, in degrees about z.
  EXPECT_NEAR(spun->transform().eulerAngles().z, Body(spun).rotation(), 1e-3f);
  // Rules out that the comparison above passed only because both angles stayed at 0.
  EXPECT_GT(Body(spun).rotation(), 0.0f);
}

// Speeds set before any step has run must be readable at once and must also reach the simulation.
// One second at (1, 2) and 90 degrees per second then leads to exactly that place and angle.
TEST(PhysicsPush, SettingsBeforeTheFirstStepAreKept) {
  PhysicsTestScene s;
  s.world->setGravity({0.0f, 0.0f});
  eng::GameObject* box = s.Box("Box", {0.0f, 0.0f}, Kind::Dynamic);
  Body(box).setVelocity({1.0f, 2.0f});
  Body(box).setAngularVelocity(90.0f);
  EXPECT_EQ(Body(box).velocity(), Vec2(1.0f, 2.0f));
  EXPECT_FLOAT_EQ(Body(box).angularVelocity(), 90.0f);
  Body(box).angularDrag = 0.0f;
  s.Steps(50);
  EXPECT_NEAR(box->transform().position().x, 1.0f, 1e-4f);
  EXPECT_NEAR(box->transform().position().y, 2.0f, 1e-4f);
  EXPECT_NEAR(Body(box).rotation(), 90.0f, 1e-2f);
}

}  // namespace
}  // namespace physics_test
