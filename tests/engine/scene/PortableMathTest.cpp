/*
 * Compares the engine's float math functions with references. One test sweeps each function over
 * an interval and measures its distance, in float steps, from the long-double library result. The
 * other pins special inputs, such as signed zeros, infinities and powers of two, to exact results.
 * Ulps supplies the distance for the sweep, while the pinned cases use equality, NaN and sign-bit
 * checks.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "engine/scene/PortableMath.h"

namespace {

// Distance in float steps between two finite floats of any sign.
int64_t Ulps(float a, float b) {
  // Negative floats carry the sign bit, so their magnitude is negated to make keys rise with the
  // value. Both zeros get key 0, and the smallest positive and negative subnormals get 1 and -1,
  // two steps apart.
  auto key = [](float f) {
    const auto bits = static_cast<int64_t>(std::bit_cast<int32_t>(f));
    return bits < 0 ? -(bits & 0x7fffffff) : bits;
  };
  return std::llabs(key(a) - key(b));
}

// Against the long-double library functions rounded to float: never more than a step off, and
// almost always the very float.
TEST(PortableMathTest, WithinAFloatStepOfTheTrueValueAndMostlyExact) {
  struct Case {
    const char* name;
    std::function<float(float)> ours;
    std::function<long double(long double)> truth;
    float from, to;
  };
  const Case cases[] = {
      {"sin", eng::PortableSin, [](long double x) { return sinl(x); }, -200.0f, 200.0f},
      {"cos", eng::PortableCos, [](long double x) { return cosl(x); }, -200.0f, 200.0f},
      {"asin", eng::PortableAsin, [](long double x) { return asinl(x); }, -1.0f, 1.0f},
      {"atan2(x, 0.7)", [](float x) { return eng::PortableAtan2(x, 0.7f); },
       [](long double x) { return atan2l(x, static_cast<long double>(0.7f)); }, -50.0f, 50.0f},
      {"atan2(1.3, x)", [](float x) { return eng::PortableAtan2(1.3f, x); },
       [](long double x) { return atan2l(static_cast<long double>(1.3f), x); }, -50.0f, 50.0f},
      {"log2", eng::PortableLog2, [](long double x) { return log2l(x); }, 1e-6f, 1e6f},
      {"exp2", eng::PortableExp2, [](long double x) { return exp2l(x); }, -60.0f, 60.0f},
  };
  for (const Case& c : cases) {
    constexpr int kSamples = 100000;
    int exact = 0;
    int64_t worst = 0;
    for (int i = 0; i <= kSamples; ++i) {
      const float x = c.from + (c.to - c.from) * static_cast<float>(i) / kSamples;
      const float got = c.ours(x);
      // The float argument widens exactly, so both sides see the same x and the reference is
      // rounded to float at the end.
      const auto want = static_cast<float>(c.truth(x));
      const int64_t off = Ulps(got, want);
      worst = std::max(worst, off);
      if (off == 0) ++exact;
    }
    EXPECT_LE(worst, 1) << c.name;
    // At least 99900 of the 100001 samples must match exactly.
    EXPECT_GE(exact, kSamples * 999 / 1000) << c.name;
  }
}

TEST(PortableMathTest, EdgesAndExactValues) {
  const float inf = std::numeric_limits<float>::infinity();
  const float pi = 3.14159265f, halfPi = 1.57079633f;
  EXPECT_TRUE(std::signbit(eng::PortableSin(-0.0f)));
  EXPECT_EQ(eng::PortableCos(0.0f), 1.0f);
  EXPECT_TRUE(std::isnan(eng::PortableSin(inf)));
  EXPECT_EQ(eng::PortableAsin(1.0f), halfPi);
  EXPECT_EQ(eng::PortableAsin(-1.0f), -halfPi);
  EXPECT_TRUE(std::isnan(eng::PortableAsin(1.0001f)));
  // The sign of a zero y picks the side of the negative x axis: 0 over -1 gives pi, -0 over -1
  // gives -pi.
  const struct {
    float y, x, angle;
  } atan2s[] = {{0.0f, 1.0f, 0.0f},   {-0.0f, 1.0f, -0.0f},    {0.0f, -1.0f, pi},          {-0.0f, -1.0f, -pi},
                {1.0f, 0.0f, halfPi}, {-1.0f, -0.0f, -halfPi}, {1.0f, 1.0f, 0.785398163f}, {inf, 3.0f, halfPi}};
  for (const auto& a : atan2s) {
    const float got = eng::PortableAtan2(a.y, a.x);
    EXPECT_EQ(got, a.angle) << a.y << ", " << a.x;
    // Equality treats -0 and 0 as the same, so the sign needs its own check.
    EXPECT_EQ(std::signbit(got), std::signbit(a.angle)) << a.y << ", " << a.x;
  }
  for (int e = -20; e <= 20; ++e) {
    EXPECT_EQ(eng::PortableLog2(std::ldexp(1.0f, e)), static_cast<float>(e));
    EXPECT_EQ(eng::PortableExp2(static_cast<float>(e)), std::ldexp(1.0f, e));
  }
  EXPECT_EQ(eng::PortableLog2(0.0f), -inf);
  EXPECT_TRUE(std::isnan(eng::PortableLog2(-1.0f)));
  // 2^200 lies above the largest float and 2^-200 below the smallest subnormal, 2^-149.
  EXPECT_EQ(eng::PortableExp2(200.0f), inf);
  EXPECT_EQ(eng::PortableExp2(-200.0f), 0.0f);
}

}  // namespace
