/*
 * Computes distances from a point to simple shapes and turns a distance into pixel opacity.
 * sdPolygon takes its magnitude from sdSegment and finds the sign separately.
 */
#include "Sdf.h"

#include "MathUtil.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen {

float sdCircle(Vec2 p, Vec2 centre, float radius) { return std::hypot(p.x - centre.x, p.y - centre.y) - radius; }

float sdRoundBox(Vec2 p, Vec2 centre, float hx, float hy, float radius) {
  // Shrinking the box by radius here and subtracting radius at the end rounds the corners.
  const float qx = std::fabs(p.x - centre.x) - hx + radius;
  const float qy = std::fabs(p.y - centre.y) - hy + radius;
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float sdSegment(Vec2 p, Vec2 a, Vec2 b) {
  const float px = p.x - a.x;
  const float py = p.y - a.y;
  const float bx = b.x - a.x;
  const float by = b.y - a.y;
  const float len2 = bx * bx + by * by;
  // A segment of zero length falls back to the distance to a.
  const float h = len2 > 0.0f ? clamp01((px * bx + py * by) / len2) : 0.0f;
  return std::hypot(px - bx * h, py - by * h);
}

float sdPolygon(Vec2 p, std::initializer_list<Vec2> vertices) {
  const std::vector<Vec2> v(vertices);
  const std::size_t n = v.size();
  float d = 1e9f;
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    d = std::min(d, sdSegment(p, v[j], v[i]));
    // Even-odd crossing test along +x.
    const bool crosses = (v[i].y > p.y) != (v[j].y > p.y);
    if (crosses) {
      // The two ends lie on opposite sides of p.y, so the divisor cannot be zero.
      const float xCross = v[j].x + (p.y - v[j].y) * (v[i].x - v[j].x) / (v[i].y - v[j].y);
      if (p.x < xCross) inside = !inside;
    }
  }
  return inside ? -d : d;
}

// With pixel 1, distances -0.5, 0 and 0.5 give 1, 0.5 and 0.
float coverage(float sd, float pixel) { return clamp01(0.5f - sd / pixel); }

}  // namespace assetgen
