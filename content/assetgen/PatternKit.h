#pragma once
// Building blocks of the theme patterns. All work in tile coordinates: u to the right
// and v downwards, both in [0, 1), and every helper repeats seamlessly across the tile.

#include "Sdf.h"

#include <cstdint>

namespace assetgen {

// A pixel of a tile being drawn: its centre and its size, in tile units.
struct TileSpot {
  float u = 0.0f;
  float v = 0.0f;
  float pixel = 1.0f;
};

// A soft raised border along the tile edges, lit from the upper left.
struct Bevel {
  float light = 0.0f;  // -1 (shadowed side) .. +1 (lit side); 0 on the flat top
  float rim = 0.0f;    // 1 on the outer edge, falling to 0 where the flat top begins
  float seam = 0.0f;   // 1 on a thin line where the border meets the flat top
};
Bevel bevel(TileSpot s, float width);

// 1 on a line at distance 0, 0 beyond halfWidth, anti-aliased over one pixel.
float lineAt(float distance, float halfWidth, float pixel);

// Periodic square wave of period 1: 1 while fract(x) < duty, else 0, smooth over `blur`.
float stripes(float x, float duty, float blur);

// Signed square wave (+1 / -1) of period 1 with soft steps, for anti-aliased checkers.
float squareWave(float x, float blur);

// Fine grain in [-0.5, 0.5] that repeats across the tile.
float grain(TileSpot s, int period, std::uint32_t seed);

// Hexagon grid of `cols` x `rows` double-rows per tile (pointy top).
struct HexCell {
  float edge = 0.0f;  // distance to the cell border, in hexagon widths
  float dx = 0.0f;    // offset from the cell centre, in hexagon widths
  float dy = 0.0f;
  int idX = 0;  // wrapped cell index, stable across tile seams
  int idY = 0;
};
HexCell hexCell(TileSpot s, int cols, int rows);

// Signed distance to a star with `points` tips around `centre`.
float sdStar(Vec2 p, Vec2 centre, float outer, float inner, int points, float rotation);

}  // namespace assetgen
