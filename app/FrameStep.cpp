/*
 * Rounds a measured frame time to the nearest common display step.
 */
#include "app/FrameStep.h"

#include <cmath>

namespace app {

float SnapFrameStep(float real) {
  static constexpr float kRates[] = {24, 25, 30, 48, 50, 60, 72, 75, 90, 100, 120, 144, 165, 240};
  float best = real, bestOff = 0.1f;
  for (float rate : kRates) {
    const float step = 1.0f / rate;
    const float off = std::fabs(real - step) / step;
    // For 0.017 s, 1/60 is 2% off and wins.
    if (off <= bestOff) {
      best = step;
      bestOff = off;
    }
  }
  return best;
}

}  // namespace app
