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
// Such a rectangle with a later unturned opaque rectangle over its middle (the glow or the
// backdrop behind the waiting block) is drawn as up to four pieces around it instead.
// Allocation-free once its working lists have grown to the frame's size.
class HiddenQuadCull {
 public:
  // Culls within quads[begin, end) and closes the gap; returns how many quads it dropped.
  int Apply(std::vector<DrawQuad>& quads, size_t begin, size_t end);
  // Quads the last Apply cut down to their uncovered band, and quads it drew as pieces around a hole.
  int trimmedCount() const { return trimmed_; }
  int carvedCount() const { return carved_; }

  // True when every corner of `inner` lies inside the convex quad `outer` (by at least a hair).
  static bool Covers(const DrawQuad& outer, const DrawQuad& inner);

 private:
  struct Occluder {
    Vec2 corners[4];
    Vec2 min, max;   // bounding box in clip space
    bool rectangle;  // unturned: its bounding box is itself
  };
  struct Piece {
    size_t index;  // of the quad it stands in for
    DrawQuad quad;
  };
  enum Fate : char { kKept, kHidden, kInPieces };
  std::vector<Occluder> occluders_;
  std::vector<char> fate_;
  std::vector<Piece> pieces_;
  std::vector<DrawQuad> scratch_;
  int trimmed_ = 0;
  int carved_ = 0;
  void AddOccluder(const DrawQuad& q);
  // Cuts `q` (visible within [visibleLo, visibleHi]) to the band the occluders leave; true if cut.
  bool Trim(DrawQuad& q, const Vec2& visibleLo, const Vec2& visibleHi) const;
  // Adds the pieces of `q` (quad `index`) around the largest hole an unturned occluder makes in
  // its visible part; true if it is to be drawn as those pieces.
  bool Carve(const DrawQuad& q, size_t index, const Vec2& visibleLo, const Vec2& visibleHi);
};

}  // namespace eng
