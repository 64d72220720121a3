#pragma once
#include <vector>

namespace eng {

// One key of a curve: its time, value and the slopes on each side.
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
};

// A curve of cubic Hermite segments between keys; outside the keys it holds the first or last value.
// An infinite tangent makes its segment a step that holds the left key's value.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // Value at time t; 0 for a curve without keys.
  float Evaluate(float t) const;
  const std::vector<Keyframe>& Keys() const { return keys_; }

 private:
  std::vector<Keyframe> keys_;  // sorted by time
};

}  // namespace eng
