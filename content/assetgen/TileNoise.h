#pragma once
// Noise that repeats seamlessly across the unit tile, so textures can be tiled.

#include <cstdint>

namespace assetgen {

// Smooth value noise in [0, 1] over (u, v) in the unit tile, with `period` lattice
// cells along each axis (period >= 1; the pattern repeats every 1.0 in u and v).
float tileNoise(float u, float v, int period, std::uint32_t seed);

// As tileNoise, with separate cell counts along u and v (for stretched grain).
float tileNoise2(float u, float v, int periodU, int periodV, std::uint32_t seed);

// Sum of `octaves` layers of tileNoise, each twice as fine and half as strong; [0, 1].
float tileFbm(float u, float v, int basePeriod, int octaves, std::uint32_t seed);

// Result of a cellular look-up: distance to the nearest and second nearest feature
// point, in tile units, and the wrapped index of the nearest cell.
struct CellHit {
  float nearest = 0.0f;
  float second = 0.0f;
  int cellX = 0;
  int cellY = 0;
};

// One jittered feature point per cell of a `period` x `period` grid, wrapped.
CellHit tileCells(float u, float v, int period, float jitter, std::uint32_t seed);

}  // namespace assetgen
