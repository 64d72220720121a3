/*
 * Checks the static helpers of Sys against values worked out by hand: easing, conversions,
 * colours, geometry, digit grouping, angles, random signs, pointer mapping and MD5. Many of the
 * tests feed a table of cases through one helper. Comparisons are exact where clamping, rounding
 * or a threshold is the point, and carry a tolerance where float trigonometry leaves a small
 * error. Only the pointer test needs an engine, for its screen size, camera and input; the sign
 * test needs just a seeded generator.
 */
#include "game/core/Sys.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Random.h"

namespace {

using game::Sys;

// A tolerance of 0 demands the exact value, which the cases clamped at the start must return.
struct LerpCase {
  float a, b, t, expected, tolerance;
};

// The weight is (1 - cos(pi * t)) / 2 with t held to 0..1, and it also works downwards: from 3 to
// -1 at 0.75 the weight is 0.85355, so the result is 3 - 3.41421 = -0.41421.
TEST(SysSmoothLerp, ClampsAndEasesLikeHalfACosine) {
  const LerpCase cases[] = {
      {0.0f, 1.0f, -5.0f, 0.0f, 0.0f},
      {0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
      {2.0f, 7.0f, -0.1f, 2.0f, 0.0f},
      {0.0f, 1.0f, 1.0f, 1.0f, 1e-7f},
      {0.0f, 1.0f, 3.0f, 1.0f, 1e-7f},
      {0.0f, 1.0f, 0.5f, 0.5f, 1e-6f},
      {0.0f, 1.0f, 0.25f, 0.14644662f, 1e-6f},  // (1 - cos(pi / 4)) / 2
      {3.0f, -1.0f, 0.75f, 3.0f - 4.0f * 0.85355339f, 1e-5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " -> " << c.b << " at " << c.t);
    EXPECT_NEAR(Sys::SmoothLerp(c.a, c.b, c.t), c.expected, c.tolerance);
  }
  // Zero slope at both ends: a tiny step barely moves.
  EXPECT_LT(Sys::SmoothLerp(0.0f, 1.0f, 0.01f), 0.001f);
  // A straight blend would return 0.99 and fail; the eased weight is about 0.99975.
  EXPECT_GT(Sys::SmoothLerp(0.0f, 1.0f, 0.99f), 0.999f);
  // Each component is eased by itself with the same weight, which is 0.5 at the midpoint.
  const eng::Vec2 v = Sys::Vector2SLerp({0.0f, 10.0f}, {1.0f, 20.0f}, 0.5f);
  EXPECT_NEAR(v.x, 0.5f, 1e-6f);
  EXPECT_NEAR(v.y, 15.0f, 1e-5f);
}

TEST(SysConversions, BoolsIntsAndDistances) {
  EXPECT_EQ(Sys::BoolToInt(true), 1);
  EXPECT_EQ(Sys::BoolToInt(false), 0);
  const struct {
    int value;
    bool expected;
  } ints[] = {{0, false}, {-1, false}, {-100, false}, {1, true}, {7, true}};
  // Only positive values count as true, so -1 is false here although C++ itself converts it to
  // true.
  for (const auto& c : ints) EXPECT_EQ(Sys::IntToBool(c.value), c.expected) << c.value;
  EXPECT_FLOAT_EQ(Sys::MathDist(0.3f, -0.2f), 0.5f);
  EXPECT_FLOAT_EQ(Sys::MathDist(-0.2f, 0.3f), 0.5f);
  EXPECT_EQ(Sys::MathDist(4.0f, 4.0f), 0.0f);
}

TEST(SysColours, ChannelsAreClampedTo255) {
  // Channels come in on a 0 to 255 scale and are not rounded to whole steps: 127.5 / 255 gives
  // exactly 0.5.
  const eng::Color c = Sys::RGB(300.0f, -5.0f, 127.5f);
  EXPECT_EQ(c, eng::Color(1.0f, 0.0f, 0.5f, 1.0f));
  // Alpha uses the same 0 to 255 scale as the colours, so 1000 is cut to 1 and 51 becomes 0.2.
  const eng::Color d = Sys::RGAB(255.0f, 51.0f, 0.0f, 1000.0f);
  EXPECT_FLOAT_EQ(d.g, 0.2f);
  EXPECT_EQ(d.a, 1.0f);
  EXPECT_EQ(Sys::RGAB(0.0f, 0.0f, 0.0f, -3.0f).a, 0.0f);
}

TEST(SysPointInTriangle, EdgesCountOnlyForCounterClockwiseCorners) {
  const eng::Vec2 a(0.0f, 0.0f), b(1.0f, 0.0f), c(0.0f, 1.0f);
  const struct {
    eng::Vec2 point;
    bool ccw, cw;
  } cases[] = {
      {{0.2f, 0.2f}, true, true},
      {{1.0f, 1.0f}, false, false},
      {{0.5f, 0.0f}, true, false},  // on the edge a-b
      {{-0.1f, 0.5f}, false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.point.x << ", " << k.point.y);
    EXPECT_EQ(Sys::PointInTriangle(k.point, a, b, c), k.ccw);
    // Swapping b and c describes the same triangle clockwise. Only the point on the edge changes
    // its answer, so callers that care about edges must keep to one corner order.
    EXPECT_EQ(Sys::PointInTriangle(k.point, a, c, b), k.cw);
  }
}

// The leftmost group takes what remains, one to three digits, and a full one gets no space in
// front: 123456 becomes 123 456.
TEST(SysNormalizeBigNumber, GroupsDigitsInThreesFromTheRight) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"", ""},
               {"1", "1"},
               {"12", "12"},
               {"123", "123"},
               {"1234", "1 234"},
               {"123456", "123 456"},
               {"1234567", "1 234 567"},
               {"1234567890", "1 234 567 890"}};
  for (const auto& c : cases) EXPECT_EQ(Sys::NormalizeBigNumber(c.in), c.out) << c.in;
}

// The angle is divided by the step, rounded and multiplied back, and whole turns go last. 67.5 /
// 45 = 1.5 rounds to 2 and gives 90, while 370 / 45 rounds to 8, which is 360 and so 0. The sign
// is kept: -100 gives -90, not 270.
TEST(SysStepAngle, SnapsHalvesToEvenAndDropsWholeTurns) {
  const struct {
    float angle, step, expected;
  } cases[] = {{22.5f, 45.0f, 0.0f},   {67.5f, 45.0f, 90.0f}, {-100.0f, 45.0f, -90.0f}, {370.0f, 45.0f, 0.0f},
               {112.5f, 45.0f, 90.0f}, {-22.5f, 45.0f, 0.0f}, {100.0f, 30.0f, 90.0f},   {0.0f, 45.0f, 0.0f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(Sys::StepAngle(c.angle, c.step), c.expected) << c.angle;
  EXPECT_EQ(Sys::RoundHalfEven(2.5f), 2.0f);
  EXPECT_EQ(Sys::RoundHalfEven(3.5f), 4.0f);
  EXPECT_EQ(Sys::RoundHalfEven(-2.5f), -2.0f);
}

// Angle 0 points up and growing angles turn clockwise, unlike the usual mathematical convention.
// The tolerance is needed because the sine of a float pi is not exactly 0.
TEST(SysAngleToVector2, SineGivesXAndCosineGivesY) {
  const struct {
    float angle;
    eng::Vec2 expected;
  } cases[] = {{0.0f, {0.0f, 1.0f}}, {90.0f, {1.0f, 0.0f}}, {180.0f, {0.0f, -1.0f}}, {-90.0f, {-1.0f, 0.0f}}};
  for (const auto& c : cases) {
    const eng::Vec2 v = Sys::AngleToVector2(c.angle);
    EXPECT_NEAR(v.x, c.expected.x, 1e-6f) << c.angle;
    EXPECT_NEAR(v.y, c.expected.y, 1e-6f) << c.angle;
  }
}

TEST(SysRandomSign, HalfAndAboveArePositive) {
  EXPECT_EQ(Sys::SignOfDraw(0.5f), 1);
  // The largest float below 0.5 shows that the threshold itself belongs to the positive side.
  EXPECT_EQ(Sys::SignOfDraw(std::nextafter(0.5f, 0.0f)), -1);
  EXPECT_EQ(Sys::SignOfDraw(0.0f), -1);
  EXPECT_EQ(Sys::SignOfDraw(1.0f), 1);
  // The sign follows the engine's draw, one value per call, and both signs turn up.
  eng::Random random(7), mirror(7);
  int negatives = 0;
  for (int i = 0; i < 200; ++i) {
    // Both generators share a seed, so mirror foretells each draw. If RandomSign took more than
    // one value per call, the two would fall out of step.
    const int expected = mirror.Value() < 0.5f ? -1 : 1;
    const int sign = Sys::RandomSign(random);
    EXPECT_EQ(sign, expected);
    negatives += sign < 0;
  }
  EXPECT_GT(negatives, 50);
  EXPECT_LT(negatives, 150);
}

TEST(SysMouseWorldPos, PointerOffsetInViewUnitsWithOptionalSnap) {
  eng::Engine engine;
  engine.device().screenWidth = 1000;
  engine.device().screenHeight = 2000;
  auto* camera = engine.scene().CreateObject("Main Camera")->AddComponent<eng::Camera>();
  camera->orthographicSize = 2.0f;
  // k = 2 * 2000 / 2 = 2000 pixels per unit.
  engine.input().PointerMove({1500.0f, 1250.0f});
  // Offsets count from the screen centre (500, 1000): 1000 / 2000 = 0.5 across and 250 / 2000 =
  // 0.125 up.
  const eng::Vec2 raw = Sys::MouseWorldPos(engine, false);
  EXPECT_FLOAT_EQ(raw.x, 0.5f);
  EXPECT_FLOAT_EQ(raw.y, 0.125f);
  // 0.125 * 4 = 0.5 rounds to the even 0; 0.5 * 4 = 2 stays.
  const eng::Vec2 snapped = Sys::MouseWorldPos(engine, true);
  EXPECT_FLOAT_EQ(snapped.x, 0.5f);
  EXPECT_FLOAT_EQ(snapped.y, 0.0f);
  // The pointer is off the screen on both axes, at (-250, 2100), and the result is not clamped to
  // the view.
  engine.input().PointerMove({500.0f - 750.0f, 1000.0f + 1100.0f});
  const eng::Vec2 other = Sys::MouseWorldPos(engine, true);
  EXPECT_FLOAT_EQ(other.x, -0.5f);  // -0.375 * 4 = -1.5 -> -2
  EXPECT_FLOAT_EQ(other.y, 0.5f);   // 0.55 * 4 = 2.2 -> 2
}

TEST(SysMd5, LowercaseHexOfUtf8Bytes) {
  EXPECT_EQ(Sys::MD5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Sys::MD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Sys::MD5("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
  const std::string cyrillic = Sys::MD5("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82");  // "Привет"
  EXPECT_EQ(cyrillic.size(), 32u);
  // Only the form is checked for the multi-byte text: 32 digits, none of them uppercase.
  EXPECT_EQ(cyrillic.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(cyrillic, Sys::MD5("Privet"));
}

}  // namespace
