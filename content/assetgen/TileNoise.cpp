/*
 * Value noise, layered noise and cell look-ups that tile. All of them place an integer lattice of
 * period cells over the unit tile and wrap the lattice indices before hashing, so both sides of a
 * tile edge draw on the same random values. The layered form sums the single-layer form at
 * doubling periods.
 */
#include "TileNoise.h"

#include "Hash.h"
#include "MathUtil.h"

#include <cmath>

namespace assetgen {

namespace {

// Quintic ease from 0 to 1 with zero slope at both ends, so neighbouring cells join without a
// visible crease.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

}  // namespace

float tileNoise(float u, float v, int period, std::uint32_t seed) { return tileNoise2(u, v, period, period, seed); }

float tileNoise2(float u, float v, int periodU, int periodV, std::uint32_t seed) {
  const float x = u * static_cast<float>(periodU);
  const float y = v * static_cast<float>(periodV);
  const int ix = static_cast<int>(std::floor(x));
  const int iy = static_cast<int>(std::floor(y));
  const float fx = fade(x - static_cast<float>(ix));
  const float fy = fade(y - static_cast<float>(iy));
  const int x0 = wrapIndex(ix, periodU);
  const int y0 = wrapIndex(iy, periodV);
  // At u = 0.9 with periodU = 4, x is 3.6: the left corner is 3 and the right one wraps from 4 to
  // 0.
  const int x1 = wrapIndex(ix + 1, periodU);
  const int y1 = wrapIndex(iy + 1, periodV);
  const float a = hashUnit(x0, y0, seed);
  const float b = hashUnit(x1, y0, seed);
  const float c = hashUnit(x0, y1, seed);
  const float d = hashUnit(x1, y1, seed);
  return mix(mix(a, b, fx), mix(c, d, fx), fy);
}

float tileFbm(float u, float v, int basePeriod, int octaves, std::uint32_t seed) {
  float sum = 0.0f;
  float weight = 1.0f;
  float total = 0.0f;
  int period = basePeriod;
  for (int i = 0; i < octaves; ++i) {
    // Each octave gets its own seed, so layers do not repeat one another's lattice values.
    sum += tileNoise(u, v, period, seed + static_cast<std::uint32_t>(i) * 7919U) * weight;
    total += weight;
    weight *= 0.5f;
    period *= 2;
  }
  // Three octaves weigh 1 + 0.5 + 0.25 = 1.75. Needs octaves >= 1, or this is 0 / 0.
  return sum / total;
}

CellHit tileCells(float u, float v, int period, float jitter, std::uint32_t seed) {
  const float p = static_cast<float>(period);
  const int ix = static_cast<int>(std::floor(u * p));
  const int iy = static_cast<int>(std::floor(v * p));
  CellHit hit;
  hit.nearest = 1e9f;
  hit.second = 1e9f;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int cx = wrapIndex(ix + dx, period);
      const int cy = wrapIndex(iy + dy, period);
      const float jx = 0.5f + (hashUnit(cx, cy, seed) - 0.5f) * jitter;
      const float jy = 0.5f + (hashUnit(cx, cy, seed + 101U) - 0.5f) * jitter;
      // The position uses the unwrapped cell, the hash the wrapped one, so distances stay right
      // across the seam.
      const float px = (static_cast<float>(ix + dx) + jx) / p;
      const float py = (static_cast<float>(iy + dy) + jy) / p;
      const float dist = std::hypot(u - px, v - py);
      if (dist < hit.nearest) {
        // The old nearest must move down before it is overwritten.
        hit.second = hit.nearest;
        hit.nearest = dist;
        hit.cellX = cx;
        hit.cellY = cy;
      } else if (dist < hit.second) {
        hit.second = dist;
      }
    }
  }
  return hit;
}

}  // namespace assetgen
