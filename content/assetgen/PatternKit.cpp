#include "PatternKit.h"

#include "MathUtil.h"
#include "TileNoise.h"

#include <cmath>

namespace assetgen {

namespace {

// Height of the bevel profile at distance e from the edge: 0 at the edge, 1 on top.
float bevelHeight(float e, float width) { return smoothstep(0.0f, width, e); }

float insideDistance(float u, float v, float corner) { return -sdRoundBox({u, v}, {0.5f, 0.5f}, 0.5f, 0.5f, corner); }

}  // namespace

Bevel bevel(TileSpot s, float width) {
  const float corner = width;
  const float e = insideDistance(s.u, s.v, corner);
  const float h = s.pixel;
  // Finite differences of the height field give its slope; light comes from the upper
  // left, that is from -u and -v.
  const float du = bevelHeight(insideDistance(s.u + h, s.v, corner), width) -
                   bevelHeight(insideDistance(s.u - h, s.v, corner), width);
  const float dv = bevelHeight(insideDistance(s.u, s.v + h, corner), width) -
                   bevelHeight(insideDistance(s.u, s.v - h, corner), width);
  const float slope = width / (2.0f * h);
  Bevel b;
  b.light = std::clamp((du + dv) * slope * 0.66f, -1.0f, 1.0f);
  b.rim = 1.0f - bevelHeight(e, width);
  b.seam = lineAt(e - width, s.pixel * 0.9f, s.pixel);
  return b;
}

float lineAt(float distance, float halfWidth, float pixel) {
  return 1.0f - smoothstep(halfWidth - pixel * 0.5f, halfWidth + pixel * 0.5f, std::fabs(distance));
}

float stripes(float x, float duty, float blur) {
  const float f = fract(x);
  const float rise = smoothstep(-blur, blur, f) * (1.0f - smoothstep(duty - blur, duty + blur, f));
  const float wrap = smoothstep(1.0f - blur, 1.0f + blur, f);  // the next stripe's soft start
  return std::max(rise, wrap);
}

float squareWave(float x, float blur) { return stripes(x, 0.5f, blur) * 2.0f - 1.0f; }

float grain(TileSpot s, int period, std::uint32_t seed) { return tileNoise(s.u, s.v, period, seed) - 0.5f; }

HexCell hexCell(TileSpot s, int cols, int rows) {
  constexpr float kRowStep = 1.7320508f;  // sqrt(3): two hexagon rows per rectangle
  const float px = s.u * static_cast<float>(cols);
  const float py = s.v * static_cast<float>(rows) * kRowStep;
  const float ax = px - std::floor(px) - 0.5f;
  const float ay = py - std::floor(py / kRowStep) * kRowStep - kRowStep * 0.5f;
  const float bx = px - 0.5f - std::floor(px - 0.5f) - 0.5f;
  const float by = py - kRowStep * 0.5f - std::floor((py - kRowStep * 0.5f) / kRowStep) * kRowStep - kRowStep * 0.5f;
  const bool useA = ax * ax + ay * ay < bx * bx + by * by;
  HexCell c;
  c.dx = useA ? ax : bx;
  c.dy = useA ? ay : by;
  const float qx = std::fabs(c.dx);
  const float qy = std::fabs(c.dy);
  const float hexDist = std::max(qx * 0.5f + qy * 0.8660254f, qx);
  c.edge = 0.5f - hexDist;
  const float cx = px - c.dx;
  const float cy = py - c.dy;
  c.idX = wrapIndex(static_cast<int>(std::lround(cx * 2.0f)), cols * 2);
  c.idY = wrapIndex(static_cast<int>(std::lround(cy * 2.0f / kRowStep)), rows * 2);
  return c;
}

float sdStar(Vec2 p, Vec2 centre, float outer, float inner, int points, float rotation) {
  const float x = p.x - centre.x;
  const float y = p.y - centre.y;
  const float r = std::hypot(x, y);
  const float sector = kTau / static_cast<float>(points);
  float a = std::atan2(y, x) - rotation;
  a = a - std::floor(a / sector) * sector - sector * 0.5f;  // fold into one tip
  a = std::fabs(a);
  // In the folded frame the tip lies on +x after flipping the half-sector.
  const float fa = sector * 0.5f - a;
  const Vec2 q{r * std::cos(fa), r * std::sin(fa)};
  const Vec2 tip{outer, 0.0f};
  const Vec2 valley{inner * std::cos(sector * 0.5f), inner * std::sin(sector * 0.5f)};
  const float d = sdSegment(q, tip, valley);
  const float cross = (valley.x - tip.x) * (q.y - tip.y) - (valley.y - tip.y) * (q.x - tip.x);
  return cross > 0.0f ? -d : d;
}

}  // namespace assetgen
