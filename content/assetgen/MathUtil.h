#pragma once
// Small scalar helpers shared by the texture, sprite and sound recipes.

#include <algorithm>
#include <cmath>

namespace assetgen {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTau = 6.28318530717959f;

inline float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
inline float mix(float a, float b, float t) { return a + (b - a) * t; }
inline float fract(float x) { return x - std::floor(x); }

inline float smoothstep(float e0, float e1, float x) {
  const float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}

// Distance between two coordinates on a unit circle: the shortest way round the tile.
inline float wrapDelta(float a, float b) {
  float d = a - b;
  d -= std::round(d);
  return d;
}

// Integer modulo that stays non-negative, for wrapping lattice indices.
inline int wrapIndex(int i, int n) { return ((i % n) + n) % n; }

}  // namespace assetgen
