#include "engine/scene/Random.h"

namespace eng {

void Random::Seed(uint64_t seed) {
  state_ = 0;
  inc_ = (seed << 1u) | 1u;
  NextU32();
  state_ += seed ^ 0x853c49e6748fea9bULL;
  NextU32();
}

void Random::Mix(std::string_view text) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ULL;
  const uint64_t hi = NextU32(), lo = NextU32();
  Seed(((hi << 32u) | lo) ^ h);
}

uint32_t Random::NextU32() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::Value() {
  // 24 bits give every float step in [0, 1] the same weight, and 2^24 - 1 reaches 1 exactly.
  constexpr float kMax = 16777215.0f;
  return static_cast<float>(NextU32() >> 8u) / kMax;
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  // Multiply-shift keeps the mapping exact and the same everywhere; the bias is below 2^-32 per value.
  const uint64_t pick = (static_cast<uint64_t>(NextU32()) * span) >> 32u;
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(pick));
}

float Random::Range(float min, float max) {
  const float t = Value();
  // min + (max - min) * 1 can round past max; the ends are returned as given, and nothing in
  // between may leave the range.
  if (t >= 1.0f) return max;
  const float v = min + (max - min) * t;
  const float lo = min < max ? min : max;
  const float hi = min < max ? max : min;
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace eng
