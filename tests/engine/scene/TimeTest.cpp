// [Time][Engine] The clock: clamped real frames, the time scale, and physics steps per frame.
#include "engine/scene/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/scene/Engine.h"

namespace {

// A frame counts for at most a third of a second. Infinity is treated as a very long frame, while
// a negative or NaN reading adds nothing, so the totals do not run backwards or turn into NaN.
TEST(Time, RealFrameDurationIsClampedAndBrokenReadingsCountAsZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float realDelta;
    float expected;
  };
  const Case cases[] = {{0.01f, 0.01f},      {1.0f / 3.0f, 1.0f / 3.0f},
                        {0.5f, 1.0f / 3.0f}, {10.0f, 1.0f / 3.0f},
                        {inf, 1.0f / 3.0f},  {0.0f, 0.0f},
                        {-0.2f, 0.0f},       {nan, 0.0f}};
  eng::Time time;
  // Summed in double so the expected total does not gather float rounding of its own.
  double total = 0.0;
  int64_t frame = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.realDelta);
    time.Advance(frame, c.realDelta);
    total += c.expected;
    EXPECT_EQ(time.frameCount(), frame);
    EXPECT_FLOAT_EQ(time.unscaledDeltaTime(), c.expected);
    EXPECT_FLOAT_EQ(time.deltaTime(), c.expected);
    EXPECT_FLOAT_EQ(time.time(), static_cast<float>(total));
    EXPECT_FLOAT_EQ(time.unscaledTime(), static_cast<float>(total));
    ++frame;
  }
}

TEST(Time, TimeScaleScalesGameTimeOnly) {
  eng::Time time;
  time.Advance(0, 0.25f);
  time.setTimeScale(0.0f);
  for (int64_t f = 1; f <= 10; ++f) time.Advance(f, 0.25f);
  EXPECT_EQ(time.deltaTime(), 0.0f);
  EXPECT_EQ(time.time(), 0.25f);
  EXPECT_EQ(time.unscaledDeltaTime(), 0.25f);
  // Eleven frames of 0.25 s ran in real time; game time still holds the one frame before the
  // freeze.
  EXPECT_EQ(time.unscaledTime(), 2.75f);
  EXPECT_EQ(time.frameCount(), 10);

  time.setTimeScale(2.0f);
  time.Advance(11, 0.25f);
  EXPECT_EQ(time.deltaTime(), 0.5f);
  EXPECT_EQ(time.time(), 0.75f);

  struct Case {
    float requested, kept;
  };
  // An unusable scale is replaced: negative and NaN become 0, and a huge one is cut to
  // kMaxTimeScale.
  const Case scales[] = {{-1.0f, 0.0f}, {std::nanf(""), 0.0f}, {1.5f, 1.5f}, {1.0e9f, eng::Time::kMaxTimeScale}};
  for (const Case& c : scales) {
    time.setTimeScale(c.requested);
    EXPECT_EQ(time.timeScale(), c.kept) << c.requested;
  }
  // Here bad values are ignored instead, so the earlier 0.02 s step stays; a step of zero length
  // could never use up accumulated time.
  time.setFixedDeltaTime(0.0f);
  time.setFixedDeltaTime(-1.0f);
  time.setFixedDeltaTime(std::nanf(""));
  EXPECT_EQ(time.fixedDeltaTime(), 0.02f);
  time.setFixedDeltaTime(0.01f);
  EXPECT_EQ(time.fixedDeltaTime(), 0.01f);
}

// Counts the engine's fixed steps and notes the length of the last. The engine owns the instance,
// and the raw pointer from AddSystem is read while that engine is alive.
class StepCounter : public eng::EngineSystem {
 public:
  void FixedStep(float dt) override {
    ++steps;
    lastDt = dt;
  }
  int steps = 0;
  float lastDt = 0.0f;
};

TEST(Time, PhysicsStepsFollowAccumulatedGameTimeWithABoundPerFrame) {
  struct Case {
    float frameDelta;
    float timeScale;
    int frames;
    int totalSteps;
    int mostPerFrame;
  };
  // Apart from the capped last case, expected steps are game time divided by 0.02 s, rounded down:
  // 61 frames of 1/60 s make 1.0167 s, or 50.8 steps, so 50.
  const Case cases[] = {
      {1.0f / 60.0f, 1.0f, 60, 50, 1},                            // 50 steps a second at 0.02 s
      {1.0f / 60.0f, 1.0f, 61, 50, 1}, {0.05f, 1.0f, 10, 25, 3},  // 2.5 steps a frame: 2, 3, 2, 3, ...
      {0.01f, 1.0f, 9, 4, 1},                                     // a step every other frame
      {1.0f / 60.0f, 0.5f, 60, 25, 1},                            // half speed, half the steps
      {1.0f / 60.0f, 0.0f, 60, 0, 0},                             // frozen: no steps at all
      {1.0f, 1.0f, 3, 24, 8},  // clamped to 1/3 s: 16 steps wanted, 8 allowed; the backlog is dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frameDelta << " s x " << c.timeScale);
    eng::Engine engine;
    engine.log().SetEcho(false);
    auto* counter = engine.AddSystem(std::make_unique<StepCounter>());
    engine.time().setTimeScale(c.timeScale);
    int most = 0;
    for (int i = 0; i < c.frames; ++i) {
      const int before = counter->steps;
      engine.Frame(c.frameDelta);
      most = std::max(most, counter->steps - before);
    }
    EXPECT_EQ(counter->steps, c.totalSteps);
    EXPECT_EQ(most, c.mostPerFrame);
    // With no step taken lastDt keeps its initial 0. Time scale changes how many steps run, not
    // their length.
    if (c.totalSteps > 0) {
      EXPECT_EQ(counter->lastDt, 0.02f);
    }
    // Frames are numbered from 0.
    EXPECT_EQ(engine.frame(), c.frames - 1);
    EXPECT_EQ(engine.time().frameCount(), c.frames - 1);
  }
}

}  // namespace
