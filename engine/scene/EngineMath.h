#pragma once
#include <glm/glm.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
// (r, g, b, a), each in [0, 1].
using Color = glm::vec4;

// Everything here is single precision, as the game's arithmetic is.
inline float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// a + (b - a) * t with t clamped to [0, 1].
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Channel by channel, with t clamped to [0, 1].
inline Color Lerp(const Color& a, const Color& b, float t) {
  const float k = Clamp01(t);
  return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}
// -1 for x < 0, +1 otherwise (zero counts as positive).
inline float Sign(float x) { return x < 0.0f ? -1.0f : 1.0f; }
// t - floor(t / length) * length, clamped to [0, length]; 0 when length is not positive.
inline float Repeat(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  return Clamp(t - glm::floor(t / length) * length, 0.0f, length);
}
// Goes 0 -> length -> 0 as t runs over 2 * length.
inline float PingPong(float t, float length) {
  const float r = Repeat(t, length * 2.0f);
  return length - glm::abs(r - length);
}

}  // namespace eng
