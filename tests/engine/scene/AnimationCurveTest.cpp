// [AnimationCurve] Hermite segments between keys, held ends, and curves without keys.
#include "engine/scene/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using eng::AnimationCurve;
using eng::Keyframe;

// The cubic Hermite basis written out by hand for one segment.
float Hermite(const Keyframe& a, const Keyframe& b, float t) {
  // Tangents are slopes per unit of time while s runs from 0 to 1, so both tangent terms are
  // scaled by d; the two keys need different times, or s divides by zero.
  const float d = b.time - a.time;
  const float s = (t - a.time) / d;
  return (2 * s * s * s - 3 * s * s + 1) * a.value + (s * s * s - 2 * s * s + s) * d * a.outTangent +
         (-2 * s * s * s + 3 * s * s) * b.value + (s * s * s - s * s) * d * b.inTangent;
}

TEST(AnimationCurve, PassesThroughKeysAndFollowsHermiteBetween) {
  // Fields run time, value, in tangent, out tangent: k0 leaves with slope 2 and k1 is entered with
  // slope -1.
  const Keyframe k0{0.0f, 0.0f, 0.0f, 2.0f}, k1{1.0f, 1.0f, -1.0f, 0.5f}, k2{3.0f, 0.25f, 0.0f, 0.0f};
  const AnimationCurve curve({k2, k0, k1});  // given out of order
  ASSERT_EQ(curve.Keys().size(), 3u);
  // k1 was passed last but sits in the middle, so the keys were sorted by time.
  EXPECT_EQ(curve.Keys()[1].time, 1.0f);

  struct Case {
    float t;
    float expected;
  };
  const Case cases[] = {
      {0.0f, 0.0f},
      {1.0f, 1.0f},
      {3.0f, 0.25f},
      // s = 0.5: 0.5 * 0 + 0.125 * 2 + 0.5 * 1 - 0.125 * -1 = 0.875
      {0.5f, 0.875f},
      // second segment, length 2, s = 0.25:
      // 0.84375 * 1 + 0.140625 * 2 * 0.5 + 0.15625 * 0.25 - 0.046875 * 2 * 0 = 1.0234375
      {1.5f, 1.0234375f},
      {0.2f, Hermite(k0, k1, 0.2f)},
      {2.9f, Hermite(k1, k2, 2.9f)},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(curve.Evaluate(c.t), c.expected) << "t = " << c.t;
}

TEST(AnimationCurve, HoldsItsEndsOutsideTheKeys) {
  // The steep tangents would expose extrapolation: following slope 5 from the first key to t =
  // -100 would give 2 - 505 = -503, not 2.
  const AnimationCurve curve({{1.0f, 2.0f, 5.0f, 5.0f}, {2.0f, -1.0f, 5.0f, 5.0f}});
  EXPECT_EQ(curve.Evaluate(-100.0f), 2.0f);
  EXPECT_EQ(curve.Evaluate(0.999f), 2.0f);
  EXPECT_EQ(curve.Evaluate(2.001f), -1.0f);
  EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::infinity()), -1.0f);
  // NaN fails every ordered comparison, so the expected result is pinned here: the first key's
  // value.
  EXPECT_EQ(curve.Evaluate(std::nanf("")), 2.0f);

  const AnimationCurve single({{4.0f, 7.0f, 0.0f, 0.0f}});
  for (float t : {-1.0f, 4.0f, 9.0f}) EXPECT_EQ(single.Evaluate(t), 7.0f);
}

TEST(AnimationCurve, EmptyCurveIsZero) {
  const AnimationCurve empty;
  EXPECT_EQ(empty.Evaluate(0.0f), 0.0f);
  EXPECT_EQ(empty.Evaluate(3.0f), 0.0f);
  // Keys without a real time are dropped.
  const AnimationCurve bad({{std::nanf(""), 1.0f, 0.0f, 0.0f}});
  // With its only key dropped the curve counts as empty, hence 0 below and not the key's value 1.
  EXPECT_TRUE(bad.Keys().empty());
  EXPECT_EQ(bad.Evaluate(1.0f), 0.0f);
}

TEST(AnimationCurve, InfiniteTangentMakesAStep) {
  const float inf = std::numeric_limits<float>::infinity();
  // Put through the Hermite sum, the infinite out tangent would give infinity at s = 0.5, so the
  // segment must hold the left value 1 until the next key's time.
  const AnimationCurve curve({{0.0f, 1.0f, 0.0f, inf}, {1.0f, 3.0f, 0.0f, 0.0f}});
  EXPECT_EQ(curve.Evaluate(0.5f), 1.0f);
  EXPECT_EQ(curve.Evaluate(0.999f), 1.0f);
  EXPECT_EQ(curve.Evaluate(1.0f), 3.0f);
}

}  // namespace
