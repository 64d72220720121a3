#pragma once
// Integer hashing and a tiny generator: the assets must come out byte-identical on
// every machine, so nothing here touches std::rand or <random> distributions.

#include <cstdint>

namespace assetgen {

// Avalanching 32-bit mix (Chris Wellons' lowbias32 constants).
std::uint32_t mix32(std::uint32_t x);

// Hash of a lattice point; the same inputs always give the same value.
std::uint32_t hash2(int x, int y, std::uint32_t seed);

// hash2 mapped to [0, 1).
float hashUnit(int x, int y, std::uint32_t seed);

// Sequential generator (SplitMix64) for sound noise and one-off picks.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  // Uniform in [0, 1).
  double unit();
  // Uniform in [-1, 1).
  double signedUnit() { return unit() * 2.0 - 1.0; }

 private:
  std::uint64_t state_;
};

}  // namespace assetgen
