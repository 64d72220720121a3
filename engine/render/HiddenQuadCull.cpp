#include "engine/render/HiddenQuadCull.h"

#include <cstddef>

#include <glm/glm.hpp>

#include "engine/render/QuadBatcher.h"

namespace eng {

namespace {

// Inside by this much in clip units (about a thousandth of a pixel): a quad that only touches the
// occluder's edge is kept, so shared edges never lose a pixel row to the fill rule.
constexpr float kMargin = 1e-5f;

float Cross(const Vec2& a, const Vec2& b) { return a.x * b.y - a.y * b.x; }

void Bounds(const DrawQuad& q, Vec2& lo, Vec2& hi) {
  lo = hi = q.position[0];
  for (int c = 1; c < 4; ++c) {
    lo = glm::min(lo, q.position[c]);
    hi = glm::max(hi, q.position[c]);
  }
}

// What of `q` can be seen: the quad itself when it lies on the screen, else its bounding box cut
// to the clip square (a bigger area than the quad's own visible part, so never too little).
void VisiblePart(const DrawQuad& q, const Vec2& lo, const Vec2& hi, DrawQuad& out, Vec2& visibleLo, Vec2& visibleHi) {
  const Vec2 screenLo{-1.0f, -1.0f}, screenHi{1.0f, 1.0f};
  visibleLo = glm::max(lo, screenLo);
  visibleHi = glm::min(hi, screenHi);
  out = q;
  if (visibleLo == lo && visibleHi == hi) return;
  out.position[0] = visibleLo;
  out.position[1] = {visibleHi.x, visibleLo.y};
  out.position[2] = visibleHi;
  out.position[3] = {visibleLo.x, visibleHi.y};
}

}  // namespace

bool HiddenQuadCull::Covers(const DrawQuad& outer, const DrawQuad& inner) {
  const Vec2* p = outer.position;
  // Winding of the occluder (a mirrored object turns it round).
  float area = 0.0f;
  for (int k = 0; k < 4; ++k) area += Cross(p[k], p[(k + 1) % 4]);
  if (glm::abs(area) < kMargin) return false;
  const float winding = area > 0.0f ? 1.0f : -1.0f;
  for (int k = 0; k < 4; ++k) {
    const Vec2 edge = p[(k + 1) % 4] - p[k];
    const float length = glm::length(edge);
    if (length <= 0.0f) return false;
    for (const Vec2& corner : inner.position)
      if (winding * Cross(edge, corner - p[k]) / length < kMargin) return false;
  }
  return true;
}

int HiddenQuadCull::Apply(std::vector<DrawQuad>& quads, size_t begin, size_t end) {
  if (end > quads.size()) end = quads.size();
  if (begin >= end) return 0;
  occluders_.clear();
  hidden_.assign(end - begin, 0);
  int dropped = 0;
  // Back from the last drawn: each quad is tested against the opaque ones drawn after it. Only
  // its part on the screen counts: a background panel taller than the view is hidden by another
  // that fills the view.
  DrawQuad visible;
  for (size_t i = end; i-- > begin;) {
    const DrawQuad& q = quads[i];
    Vec2 lo, hi, visibleLo, visibleHi;
    Bounds(q, lo, hi);
    VisiblePart(q, lo, hi, visible, visibleLo, visibleHi);
    for (const Occluder& o : occluders_) {
      if (visibleLo.x < o.min.x || visibleLo.y < o.min.y || visibleHi.x > o.max.x || visibleHi.y > o.max.y) continue;
      if (Covers(quads[o.index], visible)) {
        hidden_[i - begin] = 1;
        ++dropped;
        break;
      }
    }
    if (!hidden_[i - begin] && QuadBatcher::IsOpaque(q)) occluders_.push_back({i, lo, hi});
  }
  if (dropped == 0) return 0;
  size_t out = begin;
  for (size_t i = begin; i < end; ++i)
    if (!hidden_[i - begin]) quads[out++] = quads[i];
  quads.erase(quads.begin() + static_cast<std::ptrdiff_t>(out), quads.begin() + static_cast<std::ptrdiff_t>(end));
  return dropped;
}

}  // namespace eng
