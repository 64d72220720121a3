// Prints a digest of the portable functions' bits over two million arguments each, beside the
// same digest for the C library's functions: built natively and for the browser, the first
// digests must be equal (scripts/check-portable-math compares them); the second ones may differ.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/scene/PortableMath.h"

namespace {

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

void Mix(uint64_t& h, float f) { h = (h ^ Bits(f)) * 0x100000001b3ULL; }

}  // namespace

int main() {
  uint64_t portable = 0xcbf29ce484222325ULL, library = portable;
  for (int i = 0; i <= 2000000; ++i) {
    const float x = -300.0f + 600.0f * static_cast<float>(i) / 2000000.0f;
    const float u = x / 300.0f, p = std::fabs(x) + 1e-3f;
    const float ours[] = {eng::PortableSin(x),         eng::PortableCos(x),         eng::PortableAsin(u),
                          eng::PortableAtan2(x, 0.7f), eng::PortableAtan2(1.3f, x), eng::PortableLog2(p),
                          eng::PortableExp2(x / 5.0f)};
    const float theirs[] = {std::sin(x),         std::cos(x),  std::asin(u),       std::atan2(x, 0.7f),
                            std::atan2(1.3f, x), std::log2(p), std::exp2(x / 5.0f)};
    for (float f : ours) Mix(portable, f);
    for (float f : theirs) Mix(library, f);
  }
  std::printf("portable %016llx\nlibrary %016llx\n", static_cast<unsigned long long>(portable),
              static_cast<unsigned long long>(library));
  return 0;
}
