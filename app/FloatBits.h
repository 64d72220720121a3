#pragma once
#include <cstdint>
#include <cstring>

namespace app {

// A float's IEEE bits and back (std::bit_cast is missing from the browser build's library).
inline uint32_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

inline float BitsFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace app
