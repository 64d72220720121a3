/*
 * Derives repeatable pseudo-random values from wrapping unsigned arithmetic. Lattice hashes depend
 * on their arguments alone, while Rng advances its state on each draw, so the order of draws
 * matters.
 */
#include "Hash.h"

namespace assetgen {

std::uint32_t mix32(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

std::uint32_t hash2(int x, int y, std::uint32_t seed) {
  std::uint32_t h = mix32(seed ^ 0x9e3779b9U);
  h = mix32(h ^ static_cast<std::uint32_t>(x));
  h = mix32(h ^ (static_cast<std::uint32_t>(y) * 0x85ebca6bU));
  return h;
}

float hashUnit(int x, int y, std::uint32_t seed) {
  // 24 bits fit a float mantissa exactly.
  return static_cast<float>(hash2(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

std::uint64_t Rng::next() {
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// The top 53 bits fit a double exactly, so the largest result is 1 - 2^-53.
double Rng::unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

}  // namespace assetgen
