// [Math] The single-precision helpers the game's arithmetic is written with.
#include "engine/scene/EngineMath.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineMath, LerpClampsItsParameter) {
  struct Case {
    float a, b, t, expected;
  };
  // Parameters outside 0 to 1 are held at the ends: between 0 and 10, -1 gives 0 and 2 gives 10.
  // The {4, -4} row covers a descending range.
  const Case cases[] = {{0, 10, 0.25f, 2.5f}, {0, 10, -1, 0}, {0, 10, 2, 10}, {4, -4, 0.5f, 0}, {1, 1, 0.7f, 1}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(eng::Lerp(c.a, c.b, c.t), c.expected) << c.a << " " << c.b << " " << c.t;
  const eng::Color mixed = eng::Lerp(eng::Color(0, 0.5f, 1, 1), eng::Color(1, 0.5f, 0, 0), 3.0f);
  EXPECT_EQ(mixed, eng::Color(1, 0.5f, 0, 0));
  EXPECT_EQ(eng::Clamp01(-0.1f), 0.0f);
  EXPECT_EQ(eng::Clamp(5.0f, -1.0f, 2.0f), 2.0f);
}

TEST(EngineMath, SignRepeatAndPingPong) {
  EXPECT_EQ(eng::Sign(-0.001f), -1.0f);
  // Zero counts as positive: the result is 1, not 0.
  EXPECT_EQ(eng::Sign(0.0f), 1.0f);
  EXPECT_EQ(eng::Sign(3.0f), 1.0f);
  struct Case {
    float t, length, repeat, pingPong;
  };
  // With length 2, Repeat starts over every 2 and PingPong every 4. So 2.5 repeats to 0.5 but
  // bounces back to 4 - 2.5 = 1.5, and -0.5 wraps up to 1.5 yet mirrors to 0.5.
  const Case cases[] = {{0.5f, 2, 0.5f, 0.5f}, {2.5f, 2, 0.5f, 1.5f}, {-0.5f, 2, 1.5f, 0.5f},
                        {3, 2, 1, 1},          {4, 2, 0, 0},          {5.5f, 2, 1.5f, 1.5f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(eng::Repeat(c.t, c.length), c.repeat) << c.t;
    EXPECT_FLOAT_EQ(eng::PingPong(c.t, c.length), c.pingPong) << c.t;
  }
  // A zero length has nothing to repeat over: 0, not NaN.
  EXPECT_EQ(eng::Repeat(3.0f, 0.0f), 0.0f);
  EXPECT_EQ(eng::PingPong(3.0f, 0.0f), 0.0f);
}

}  // namespace
