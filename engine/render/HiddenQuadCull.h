#pragma once
#include <vector>

#include "engine/render/DrawQuad.h"

namespace eng {

// Drops the quads that a quad drawn later covers completely with opaque pixels: they would be
// rasterised and then painted over (a soft shadow's centre behind its object, say). Without depth
// testing every hidden pixel costs fill time, and a software rasteriser pays for each one.
// Quads stay in order; only whole containment of a quad's part on the screen in one later opaque
// quad counts, so the picture never changes. An unturned rectangle (a full-screen glow, a
// background) whose bottom or top band a later opaque quad covers across its whole visible width
// is cut down to the rest, its texture and colour carried along: the same pixels, fewer of them.
// Allocation-free once `occluders` has grown to the frame's size.
class HiddenQuadCull {
 public:
  // Culls within quads[begin, end) and closes the gap; returns how many quads it dropped.
  int Apply(std::vector<DrawQuad>& quads, size_t begin, size_t end);
  // Quads the last Apply cut down to their uncovered band.
  int trimmedCount() const { return trimmed_; }

  // True when every corner of `inner` lies inside the convex quad `outer` (by at least a hair).
  static bool Covers(const DrawQuad& outer, const DrawQuad& inner);

 private:
  struct Occluder {
    size_t index;
    Vec2 min, max;  // bounding box in clip space
  };
  std::vector<Occluder> occluders_;
  std::vector<char> hidden_;
  const std::vector<DrawQuad>* quads_ = nullptr;
  int trimmed_ = 0;
  // Cuts `q` (visible within [visibleLo, visibleHi]) to the band the occluders leave; true if cut.
  bool Trim(DrawQuad& q, const Vec2& visibleLo, const Vec2& visibleHi) const;
};

}  // namespace eng
