#include "engine/render/HiddenQuadCull.h"

#include <algorithm>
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

// An unturned rectangle whose texture coordinates and colours change evenly across it, so that
// any band of it cut by height draws the same pixels as the whole quad does there.
bool IsEvenRectangle(const DrawQuad& q) {
  const Vec2* p = q.position;
  if (p[0].y != p[1].y || p[2].y != p[3].y || p[0].x != p[3].x || p[1].x != p[2].x) return false;
  if (!(p[0].x < p[1].x && p[0].y < p[3].y)) return false;
  const Vec2 skew = q.uv[0] + q.uv[2] - q.uv[1] - q.uv[3];
  if (glm::abs(skew.x) > 1e-6f || glm::abs(skew.y) > 1e-6f) return false;
  return q.color[0] == q.color[1] && q.color[2] == q.color[3];
}

Color Mix(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Cuts `q` down to the heights [bottom, top] (inside its own), carrying texture and colour along.
void CutToHeights(DrawQuad& q, float bottom, float top) {
  const float y0 = q.position[0].y, span = q.position[3].y - y0;
  const float t0 = (bottom - y0) / span, t1 = (top - y0) / span;
  const DrawQuad whole = q;
  q.position[0].y = q.position[1].y = bottom;
  q.position[2].y = q.position[3].y = top;
  q.uv[0] = whole.uv[0] + (whole.uv[3] - whole.uv[0]) * t0;
  q.uv[1] = whole.uv[1] + (whole.uv[2] - whole.uv[1]) * t0;
  q.uv[2] = whole.uv[1] + (whole.uv[2] - whole.uv[1]) * t1;
  q.uv[3] = whole.uv[0] + (whole.uv[3] - whole.uv[0]) * t1;
  q.color[0] = q.color[1] = Mix(whole.color[0], whole.color[3], t0);
  q.color[2] = q.color[3] = Mix(whole.color[0], whole.color[3], t1);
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

bool HiddenQuadCull::Trim(DrawQuad& q, const Vec2& visibleLo, const Vec2& visibleHi) const {
  if (occluders_.empty() || !IsEvenRectangle(q)) return false;
  // Each cut stays a hair inside the occluder, so the pixels along its edge are still drawn by
  // the cut quad before the occluder paints them.
  constexpr float kOverlap = 2.0f * kMargin;
  float bottom = visibleLo.y, top = visibleHi.y;
  DrawQuad band = q;
  for (bool moved = true; moved && bottom < top;) {
    moved = false;
    for (const Occluder& o : occluders_) {
      if (o.min.x > visibleLo.x || o.max.x < visibleHi.x) continue;
      const float up = std::min(o.max.y - kOverlap, top), down = std::max(o.min.y + kOverlap, bottom);
      const auto covered = [&](float from, float to) {
        band.position[0] = {visibleLo.x, from};
        band.position[1] = {visibleHi.x, from};
        band.position[2] = {visibleHi.x, to};
        band.position[3] = {visibleLo.x, to};
        return Covers(quads_->at(o.index), band);
      };
      if (o.min.y <= bottom && up > bottom && covered(bottom, up)) {
        bottom = up;
        moved = true;
      } else if (o.max.y >= top && down < top && covered(down, top)) {
        top = down;
        moved = true;
      }
    }
  }
  if (bottom <= q.position[0].y && top >= q.position[3].y) return false;
  if (bottom >= top) return false;  // hidden whole: left to the containment test, which keeps margins
  CutToHeights(q, std::max(bottom, q.position[0].y), std::min(top, q.position[3].y));
  return true;
}

int HiddenQuadCull::Apply(std::vector<DrawQuad>& quads, size_t begin, size_t end) {
  if (end > quads.size()) end = quads.size();
  if (begin >= end) return 0;
  quads_ = &quads;
  occluders_.clear();
  trimmed_ = 0;
  hidden_.assign(end - begin, 0);
  int dropped = 0;
  // Back from the last drawn: each quad is tested against the opaque ones drawn after it. Only
  // its part on the screen counts: a background panel taller than the view is hidden by another
  // that fills the view.
  DrawQuad visible;
  for (size_t i = end; i-- > begin;) {
    DrawQuad& q = quads[i];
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
    if (hidden_[i - begin]) continue;
    if (Trim(q, visibleLo, visibleHi)) {
      ++trimmed_;
      Bounds(q, lo, hi);
    }
    if (QuadBatcher::IsOpaque(q)) occluders_.push_back({i, lo, hi});
  }
  if (dropped == 0) return 0;
  size_t out = begin;
  for (size_t i = begin; i < end; ++i)
    if (!hidden_[i - begin]) quads[out++] = quads[i];
  quads.erase(quads.begin() + static_cast<std::ptrdiff_t>(out), quads.begin() + static_cast<std::ptrdiff_t>(end));
  return dropped;
}

}  // namespace eng
