#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace eng {

// Which pairs of the 32 object layers collide. Symmetric; everything collides by default.
class LayerCollisionMatrix {
 public:
  static constexpr int kLayers = 32;

  // Returns true when the setting changed. Layers outside 0..31 are ignored.
  bool SetIgnore(int layerA, int layerB, bool ignore);
  bool Ignores(int layerA, int layerB) const;

 private:
  static bool Valid(int layer) { return layer >= 0 && layer < kLayers; }
  std::array<uint32_t, kLayers> ignored_{};  // bit b of row a: a and b do not collide
};

}  // namespace eng
