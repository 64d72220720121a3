/*
 * Checks with a table of frame times that a time close to a common display rate becomes that
 * rate's exact step, while others come back unchanged.
 */
#include <gtest/gtest.h>

#include <bit>

#include "app/FrameStep.h"

namespace {

TEST(FrameStepTest, FramesNearACommonRateTakeItsExactStepAndOthersStayAsTheyAre) {
  const struct {
    float real;
    float step;
  } cases[] = {
      {0.0166f, 1.0f / 60.0f},
      {0.0175f, 1.0f / 60.0f},
      {1.0f / 60.0f, 1.0f / 60.0f},
      {0.0069f, 1.0f / 144.0f},
      {0.0335f, 1.0f / 30.0f},
      {0.0134f, 1.0f / 75.0f},
      {0.0139f, 1.0f / 72.0f},
      {0.0500f, 0.0500f},
      {0.2000f, 0.2000f},
      {0.0021f, 0.0021f},
      {0.0f, 0.0f},
  };
  // Comparing bits leaves no tolerance: a result one rounding step away from 1.0f / 60.0f fails.
  for (const auto& c : cases)
    EXPECT_EQ(std::bit_cast<uint32_t>(app::SnapFrameStep(c.real)), std::bit_cast<uint32_t>(c.step)) << c.real;
}

}  // namespace
