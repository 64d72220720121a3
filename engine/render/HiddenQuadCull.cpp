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

// True when every corner of `inner` lies inside the convex quad with corners `p` (by a hair).
bool CornersCover(const Vec2* p, const Vec2* inner) {
  // Winding of the occluder (a mirrored object turns it round).
  float area = 0.0f;
  for (int k = 0; k < 4; ++k) area += Cross(p[k], p[(k + 1) % 4]);
  if (glm::abs(area) < kMargin) return false;
  const float winding = area > 0.0f ? 1.0f : -1.0f;
  for (int k = 0; k < 4; ++k) {
    const Vec2 edge = p[(k + 1) % 4] - p[k];
    const float length = glm::length(edge);
    if (length <= 0.0f) return false;
    for (int c = 0; c < 4; ++c)
      if (winding * Cross(edge, inner[c] - p[k]) / length < kMargin) return false;
  }
  return true;
}

// An unturned rectangle: each side runs along x or along y.
bool IsAxisRectangle(const Vec2* p) {
  for (int k = 0; k < 4; ++k) {
    const Vec2 edge = p[(k + 1) % 4] - p[k];
    if ((edge.x != 0.0f) == (edge.y != 0.0f)) return false;
  }
  return true;
}

// Cuts `q` (an even rectangle) down to [lo, hi] (inside its own), carrying texture and colour along.
void CutToBox(DrawQuad& q, const Vec2& lo, const Vec2& hi) {
  const Vec2 x0 = q.position[0], span = q.position[2] - x0;
  const float s0 = (lo.x - x0.x) / span.x, s1 = (hi.x - x0.x) / span.x;
  const float t0 = (lo.y - x0.y) / span.y, t1 = (hi.y - x0.y) / span.y;
  const DrawQuad whole = q;
  const auto uvAt = [&](float s, float t) {
    return whole.uv[0] + (whole.uv[1] - whole.uv[0]) * s + (whole.uv[3] - whole.uv[0]) * t;
  };
  q.position[0] = lo;
  q.position[1] = {hi.x, lo.y};
  q.position[2] = hi;
  q.position[3] = {lo.x, hi.y};
  q.uv[0] = uvAt(s0, t0);
  q.uv[1] = uvAt(s1, t0);
  q.uv[2] = uvAt(s1, t1);
  q.uv[3] = uvAt(s0, t1);
  q.color[0] = q.color[1] = Mix(whole.color[0], whole.color[3], t0);
  q.color[2] = q.color[3] = Mix(whole.color[0], whole.color[3], t1);
}

}  // namespace

bool HiddenQuadCull::Covers(const DrawQuad& outer, const DrawQuad& inner) {
  return CornersCover(outer.position, inner.position);
}

void HiddenQuadCull::AddOccluder(const DrawQuad& q) {
  Occluder& o = occluders_.emplace_back();
  for (int c = 0; c < 4; ++c) o.corners[c] = q.position[c];
  Bounds(q, o.min, o.max);
  o.rectangle = IsAxisRectangle(q.position);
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
        return CornersCover(o.corners, band.position);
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
  if (bottom >= top) return false;  // hidden whole: left to the containment test, which keeps margins
  // Where no occluder moved a height it stays the quad's own (beyond the screen, maybe): a cut at
  // the screen's edge would leave an edge there that no later occluder can cover with a margin.
  const float from = bottom > visibleLo.y ? bottom : q.position[0].y;
  const float to = top < visibleHi.y ? top : q.position[3].y;
  if (from <= q.position[0].y && to >= q.position[3].y) return false;
  CutToHeights(q, std::max(from, q.position[0].y), std::min(to, q.position[3].y));
  return true;
}

bool HiddenQuadCull::Carve(const DrawQuad& q, size_t index, const Vec2& visibleLo, const Vec2& visibleHi) {
  // A smaller hole saves less than three more quads cost.
  constexpr float kLeastHoleArea = 0.02f;  // clip units: half a percent of the screen
  constexpr float kOverlap = 2.0f * kMargin;
  if (occluders_.empty() || !IsEvenRectangle(q)) return false;
  Vec2 bestLo{0.0f}, bestHi{0.0f};
  const Occluder* best = nullptr;
  float bestArea = kLeastHoleArea;
  for (const Occluder& o : occluders_) {
    if (!o.rectangle) continue;
    // The hole stays a hair inside the occluder, so the pieces still draw the pixels along its edge.
    const Vec2 lo = glm::max(o.min + kOverlap, visibleLo), hi = glm::min(o.max - kOverlap, visibleHi);
    if (!(lo.x < hi.x && lo.y < hi.y)) continue;
    const float area = (hi.x - lo.x) * (hi.y - lo.y);
    if (area > bestArea) bestArea = area, bestLo = lo, bestHi = hi, best = &o;
  }
  if (!best) return false;
  const Vec2 qLo = q.position[0], qHi = q.position[2];
  // Below and above the hole across the whole width, then left and right of it.
  const Vec2 boxes[4][2] = {{qLo, {qHi.x, bestLo.y}},
                            {{qLo.x, bestHi.y}, qHi},
                            {{qLo.x, bestLo.y}, {bestLo.x, bestHi.y}},
                            {{bestHi.x, bestLo.y}, {qHi.x, bestHi.y}}};
  const size_t first = pieces_.size();
  for (const auto& box : boxes) {
    const Vec2 lo = box[0], hi = box[1];
    // Empty, or wholly off the screen (a hole reaching the screen's edge leaves nothing beyond it).
    if (!(lo.x < hi.x && lo.y < hi.y)) continue;
    if (hi.x <= -1.0f || lo.x >= 1.0f || hi.y <= -1.0f || lo.y >= 1.0f) continue;
    // A sliver inside the occluder (the quad's edge on or within the occluder's): the occluder
    // paints every pixel of it, along a shared edge by the same fill rule.
    if (lo.x >= best->min.x && lo.y >= best->min.y && hi.x <= best->max.x && hi.y <= best->max.y) continue;
    Piece& piece = pieces_.emplace_back();
    piece.index = index;
    piece.quad = q;
    CutToBox(piece.quad, lo, hi);
  }
  // Nothing left but slivers: a quad no bigger than its occluder stays whole, as the containment
  // test left it (it keeps quads that share an edge with their cover).
  return pieces_.size() > first;
}

int HiddenQuadCull::Apply(std::vector<DrawQuad>& quads, size_t begin, size_t end) {
  if (end > quads.size()) end = quads.size();
  if (begin >= end) return 0;
  occluders_.clear();
  pieces_.clear();
  trimmed_ = 0;
  carved_ = 0;
  fate_.assign(end - begin, kKept);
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
      if (CornersCover(o.corners, visible.position)) {
        fate_[i - begin] = kHidden;
        ++dropped;
        break;
      }
    }
    if (fate_[i - begin] == kHidden) continue;
    if (Trim(q, visibleLo, visibleHi)) {
      ++trimmed_;
      Bounds(q, lo, hi);
      VisiblePart(q, lo, hi, visible, visibleLo, visibleHi);
    }
    const size_t firstPiece = pieces_.size();
    if (Carve(q, i, visibleLo, visibleHi)) {
      fate_[i - begin] = kInPieces;
      ++carved_;
      if (QuadBatcher::IsOpaque(q))
        for (size_t p = firstPiece; p < pieces_.size(); ++p) AddOccluder(pieces_[p].quad);
      continue;
    }
    if (QuadBatcher::IsOpaque(q)) AddOccluder(q);
  }
  if (dropped == 0 && carved_ == 0) return 0;
  // The pieces were added from the last quad back; quad i's run ends where quad i+1's began.
  scratch_.clear();
  scratch_.insert(scratch_.end(), quads.begin(), quads.begin() + static_cast<std::ptrdiff_t>(begin));
  size_t run = pieces_.size();
  for (size_t i = begin; i < end; ++i) {
    if (fate_[i - begin] == kKept) scratch_.push_back(quads[i]);
    if (fate_[i - begin] != kInPieces) continue;
    size_t first = run;
    while (first > 0 && pieces_[first - 1].index == i) --first;
    for (size_t p = first; p < run; ++p) scratch_.push_back(pieces_[p].quad);
    run = first;
  }
  scratch_.insert(scratch_.end(), quads.begin() + static_cast<std::ptrdiff_t>(end), quads.end());
  quads.swap(scratch_);
  return dropped;
}

}  // namespace eng
