#pragma once
// Signed distances to simple shapes (negative inside) and anti-aliased coverage.
// Sprites and patterns are drawn by evaluating these at each pixel centre.

#include <initializer_list>

namespace assetgen {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
};

float sdCircle(Vec2 p, Vec2 centre, float radius);
// Axis-aligned box with half extents (hx, hy) and corners rounded by `radius`.
float sdRoundBox(Vec2 p, Vec2 centre, float hx, float hy, float radius);
// Unsigned distance to the segment a-b.
float sdSegment(Vec2 p, Vec2 a, Vec2 b);
// Convex or concave polygon, vertices in order.
float sdPolygon(Vec2 p, std::initializer_list<Vec2> vertices);

// Opacity of a shape with signed distance `sd` for a pixel of size `pixel`.
float coverage(float sd, float pixel);

}  // namespace assetgen
