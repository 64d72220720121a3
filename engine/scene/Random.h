#pragma once
#include <cstdint>
#include <string_view>

namespace eng {

// The engine's seeded random source: the same sequence for a seed on every machine and standard library.
// (A PCG32 generator; floats are built from integer bits, never from a library distribution.)
class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  // Moves the generator to a state that depends on its current one and on `text` (FNV-1a of the
  // bytes), the same on every machine.
  void Mix(std::string_view text);

  // Uniform in [0, 1], both ends included.
  float Value();
  // Integer in [min, maxExclusive); returns min when the range is empty.
  int Range(int min, int maxExclusive);
  // Float in [min, max], both ends included (either order of the ends works).
  float Range(float min, float max);
  // Raw 32 random bits.
  uint32_t NextU32();

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

}  // namespace eng
