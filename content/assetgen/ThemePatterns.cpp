/*
 * Draws ten looks as functions from a tile position to a shade and a mask value, with nothing
 * stored between pixels, so pixels can be computed in any order. themePattern picks a function
 * from a table; that function switches on the surface and calls its theme's generator with counts,
 * widths and seeds for that surface. Outside the classic theme, player and platform results then
 * pass through onBlock for a raised border. Whole-number repeats and wrapped cell indices make
 * opposite tile edges meet, and the spot's pixel size, rescaled to each generator's units, softens
 * the edges.
 */
#include "ThemePatterns.h"

#include "Hash.h"
#include "MathUtil.h"
#include "TileNoise.h"

#include <cmath>

namespace assetgen {

namespace {

// A part of the tile seen as its own little tile: cell (n x n) coordinates.
TileSpot cellSpot(TileSpot s, float n) { return {fract(s.u * n), fract(s.v * n), s.pixel * n}; }

// Blocks and platforms all get a raised border so that they read as solid pieces.
Texel onBlock(Texel t, TileSpot s, float width, float strength) {
  const Bevel b = bevel(s, width);
  t.shade += strength * b.light;
  // The rim scales the mask so the pattern stays visible under it, while the seam subtracts a
  // fixed amount: a mask of 0.5 becomes 0.44 on a full rim without seam.
  t.mask = t.mask * (1.0f - 0.12f * b.rim) - 0.3f * b.seam;
  return t;
}

// ---- 0: Classic: clean bevels, a glossy sheen and broad soft stripes ----
Texel classic(Surface surface, TileSpot s) {
  const float n = grain(s, 32, 11U) * 0.012f;
  switch (surface) {
    case Surface::Player: {
      const Bevel b = bevel(s, 0.11f);
      // A crisp gloss over the upper-left corner, fading towards its edge.
      const float d = (s.u + s.v) * 0.5f;
      // The gloss stops at d = 0.36, the diagonal u + v = 0.72, and strengthens from 0.4 near the
      // corner to full just before that cut. The last factor keeps it off the bevel.
      const float gloss = (1.0f - smoothstep(0.36f - s.pixel, 0.36f + s.pixel, d)) *
                          (0.4f + 0.6f * smoothstep(0.1f, 0.36f, d)) * (1.0f - b.rim);
      return {0.93f + 0.07f * b.light + 0.03f * gloss + n, 1.0f - 0.22f * b.rim - 0.45f * b.seam - 0.2f * gloss};
    }
    case Surface::Platform: {
      const Bevel b = bevel(s, 0.07f);
      const float band = 1.0f - smoothstep(0.17f - s.pixel, 0.17f + s.pixel, s.v);
      const float line = lineAt(s.v - 0.82f, s.pixel * 1.5f, s.pixel);
      // Fades the band and the line out on the rim, so that they look printed on the raised face
      // only.
      const float inner = 1.0f - b.rim;
      return {0.93f + 0.07f * b.light + 0.03f * band * inner + n,
              1.0f - 0.2f * b.rim - 0.4f * b.seam - (0.28f * band + 0.3f * line) * inner};
    }
    case Surface::Bg: {
      // One tile step in u or v adds exactly 2 to the argument, a whole number, so the stripes
      // meet at the tile edges. The factor 3 on the pixel is close to the argument's steepest
      // slope, 2 * sqrt(2) = 2.83.
      const float stripe = stripes((s.u + s.v) * 2.0f, 0.5f, s.pixel * 3.0f);
      const float soft = tileFbm(s.u, s.v, 4, 3, 12U) - 0.5f;
      return {0.95f + 0.05f * soft + n * 0.5f, 1.0f - 0.2f * stripe};
    }
    case Surface::Floor: {
      // Sixteen small slabs, each with its own bevel; cellSpot enlarges the pixel by 4 as well, so
      // edges stay as soft as on a full-size tile.
      const Bevel b = bevel(cellSpot(s, 4.0f), 0.1f);
      return {0.9f + 0.08f * b.light + n,
              1.0f - 0.15f * b.rim - 0.4f * smoothstep(0.55f, 1.0f, b.rim) - 0.25f * b.seam};
    }
  }
  // Reached only by a value outside the enumerators; the defaults give a plain white texel.
  return {};
}

// ---- 1: Dots ----
Texel dotGrid(TileSpot s, int count, bool staggered, float radius, float depth) {
  const float y = s.v * static_cast<float>(count);
  const int row = static_cast<int>(std::floor(y));
  // Odd rows shift by half a cell. A staggered count must be even, as the 4 used here is, or two
  // unshifted rows would meet at the tile's top and bottom edge.
  const float x = s.u * static_cast<float>(count) + (staggered && (row & 1) ? 0.5f : 0.0f);
  const float fx = fract(x) - 0.5f;
  const float fy = fract(y) - 0.5f;
  // Distances below are in cells, not tiles, so the pixel is converted too: 3 cells across 256
  // pixels make it 3/256.
  const float cellPixel = s.pixel * static_cast<float>(count);
  const float d = std::hypot(fx, fy) - radius;
  const float dot = coverage(d, cellPixel);
  // Lights the dot as a dome from the upper left: positive on that side, negative on the other,
  // and zero outside the dot.
  const float dome = dot * std::clamp((-fx - fy) / radius, -1.0f, 1.0f);
  // The ring runs 0.07 cells outside the dot. With the largest radius, 0.3, it lies at 0.37, short
  // of the cell border at 0.5, so neighbouring cells need no check.
  const float ring = lineAt(d - 0.07f, cellPixel * 0.9f, cellPixel);
  return {0.91f + 0.07f * dome + 0.04f * dot + grain(s, 32, 21U) * 0.03f, 1.0f - depth * dot - depth * 0.35f * ring};
}

Texel dots(Surface surface, TileSpot s) {
  switch (surface) {
    case Surface::Player: return onBlock(dotGrid(s, 3, false, 0.27f, 0.65f), s, 0.08f, 0.07f);
    case Surface::Platform: return onBlock(dotGrid(s, 4, true, 0.24f, 0.6f), s, 0.06f, 0.07f);
    case Surface::Bg: return dotGrid(s, 4, true, 0.3f, 0.32f);
    case Surface::Floor: return dotGrid(s, 8, false, 0.22f, 0.5f);
  }
  return {};
}

// ---- 2: Bricks ----
Texel brickWall(TileSpot s, int cols, int rows, float mortar, std::uint32_t seed) {
  const float y = s.v * static_cast<float>(rows);
  const int row = static_cast<int>(std::floor(y));
  const float x = s.u * static_cast<float>(cols) + ((row & 1) ? 0.5f : 0.0f);
  // The half-brick shift can push x past the last column: with 4 columns, u = 0.95 in an odd row
  // gives x = 4.3, column 4, which wraps to 0. Both halves of a brick cut by the tile edge thus
  // get the same tone.
  const int col = wrapIndex(static_cast<int>(std::floor(x)), cols);
  const float fx = fract(x);
  const float fy = fract(y);
  // Dividing by the counts turns cell fractions back into tile units, so joints are equally wide
  // both ways although bricks are not square. The mortar width counts from each brick's edge, so a
  // visible joint is twice as wide.
  const float dx = std::min(fx, 1.0f - fx) / static_cast<float>(cols);
  const float dy = std::min(fy, 1.0f - fy) / static_cast<float>(rows);
  const float d = std::min(dx, dy);
  const float brick = smoothstep(mortar - s.pixel * 0.5f, mortar + s.pixel * 0.5f, d);
  // Picks the nearest edge of the brick: +1 for left and top, -1 for right and bottom, which
  // lights the wall from the upper left.
  const float side = dx < dy ? (fx < 0.5f ? 1.0f : -1.0f) : (fy < 0.5f ? 1.0f : -1.0f);
  const float edge = 1.0f - smoothstep(mortar, mortar + 4.0f * s.pixel, d);
  const float tone = hashUnit(col, row, seed);
  const float g = grain(s, 64, seed + 3U);
  const float brickShade = 0.86f + 0.09f * tone + 0.07f * side * edge + 0.08f * g;
  const float mortarShade = 0.8f + 0.05f * g;
  return {mix(mortarShade, brickShade, brick), mix(0.3f, 0.86f + 0.14f * hashUnit(col, row, seed + 1U), brick)};
}

Texel bricks(Surface surface, TileSpot s) {
  switch (surface) {
    case Surface::Player: return onBlock(brickWall(s, 2, 4, 0.016f, 31U), s, 0.06f, 0.06f);
    case Surface::Platform: return onBlock(brickWall(s, 4, 4, 0.014f, 32U), s, 0.05f, 0.06f);
    case Surface::Bg: return brickWall(s, 4, 8, 0.008f, 33U);
    case Surface::Floor: return brickWall(s, 4, 8, 0.012f, 34U);
  }
  return {};
}

// ---- 3: Wood ----
// Darkness of the late wood in [0, 1]; `across` runs across the grain, `along` with it.
float woodGrain(float along, float across, int lines, std::uint32_t seed) {
  const float warp = tileFbm(along, across, 2, 3, seed);
  const float fibre = tileNoise2(along, across, 6, 64, seed + 7U);
  // A sawtooth across the grain, bent by the warp. The line count is whole so that rings continue
  // over the tile edge.
  const float ring = fract(across * static_cast<float>(lines) + warp * 2.2f);
  // Each ring darkens slowly from 0.55 to 0.9 and then drops back quickly by 1.0, giving a soft
  // side and a sharp side.
  const float late = smoothstep(0.55f, 0.9f, ring) * (1.0f - smoothstep(0.9f, 1.0f, ring));
  return clamp01(late * 0.8f + (fibre - 0.5f) * 0.5f + 0.1f);
}

// Shared by planks, crate and parquet so that grain and seams weigh the same in all wood. Seams
// dominate the mask: g = 0.5 with a full seam gives 1 - 0.1 - 0.6 = 0.3.
Texel woodTexel(float g, float tone, float seam) {
  return {0.9f + 0.06f * tone - 0.12f * g - 0.14f * seam, 1.0f - 0.2f * g - 0.6f * seam};
}

Texel planks(TileSpot s, int count, int lines, bool joints, std::uint32_t seed) {
  const float y = s.v * static_cast<float>(count);
  const int k = wrapIndex(static_cast<int>(std::floor(y)), count);
  const float fy = fract(y);
  // Slides each plank's grain lengthwise by its own random amount, so that neighbours do not show
  // the same figure side by side.
  const float along = fract(s.u + hashUnit(k, 0, seed));
  // woodGrain uses its seed and seed + 7; steps of 13 keep the seeds of different planks from
  // coinciding.
  const float g = woodGrain(along, s.v, lines, seed + static_cast<std::uint32_t>(k) * 13U);
  float seam = lineAt(std::min(fy, 1.0f - fy) / static_cast<float>(count), s.pixel * 0.8f, s.pixel);
  if (joints) {
    // The difference is taken around the tile, so a joint close to u = 0 also shows its other half
    // at u = 1.
    const float joint = std::fabs(wrapDelta(s.u, hashUnit(k, 1, seed)));
    seam = std::max(seam, lineAt(joint, s.pixel * 0.8f, s.pixel));
  }
  return woodTexel(g, hashUnit(k, 2, seed), seam);
}

// A crate: a frame of four boards, three planks inside and a diagonal brace.
Texel crate(TileSpot s) {
  constexpr float kFrame = 0.15f;
  constexpr std::uint32_t kSeed = 41U;
  // Distance to the nearest tile edge; it separates the frame boards from the inside.
  const float e = std::min(std::min(s.u, 1.0f - s.u), std::min(s.v, 1.0f - s.v));
  float g = 0.0f;
  float seam = 0.0f;
  float tone = 0.0f;
  if (e < kFrame) {
    // The nearer pair of edges decides the board, which splits the corners along the diagonals
    // where the mitre lines run. Swapping the arguments of woodGrain makes the grain follow each
    // board's length.
    const bool sideBoard = std::min(s.u, 1.0f - s.u) < std::min(s.v, 1.0f - s.v);
    g = sideBoard ? woodGrain(s.v, s.u, 6, kSeed) : woodGrain(s.u, s.v, 6, kSeed + 1U);
    tone = sideBoard ? 0.2f : 0.6f;
    // Mitre lines where the boards meet.
    seam = lineAt(std::fabs(s.u - s.v) * 0.7071f, s.pixel * 0.7f, s.pixel) +
           lineAt(std::fabs(s.u + s.v - 1.0f) * 0.7071f, s.pixel * 0.7f, s.pixel);
    const Vec2 p{s.u, s.v};
    // Starts far away so that the first nail replaces it; the minimum over the four corner nails
    // is the distance to their union.
    float nail = 1e9f;
    for (float a : {kFrame * 0.5f, 1.0f - kFrame * 0.5f})
      for (float b : {kFrame * 0.5f, 1.0f - kFrame * 0.5f}) nail = std::min(nail, sdCircle(p, {a, b}, 0.018f));
    seam = std::max(seam, coverage(nail, s.pixel));
  } else {
    // Perpendicular distance to the diagonal u + v = 1; 0.7071 is 1 / sqrt(2), which turns the
    // sum's offset into a true distance.
    const float brace = std::fabs(s.u + s.v - 1.0f) * 0.7071f;
    if (brace < 0.06f) {
      g = woodGrain(fract(s.u - s.v), fract(s.u + s.v), 3, kSeed + 2U);
      tone = 0.8f;
    } else {
      // Maps the inside of the frame to 0..3, one unit per plank: v = 0.5 gives 1.5, the middle
      // plank, with tone 0.6.
      const float y = (s.v - kFrame) / (1.0f - 2.0f * kFrame) * 3.0f;
      g = woodGrain(s.u, s.v, 8, kSeed + 3U + static_cast<std::uint32_t>(y));
      tone = 0.4f + 0.2f * std::floor(y);
      const float fy = fract(y);
      seam = lineAt(std::min(fy, 1.0f - fy) * (1.0f - 2.0f * kFrame) / 3.0f, s.pixel * 0.8f, s.pixel);
    }
    // Done after both branches so that the brace's outline covers pixels on either side of its
    // edge; the frame line below follows the same scheme.
    seam = std::max(seam, lineAt(brace - 0.06f, s.pixel * 0.8f, s.pixel));
  }
  seam = std::max(seam, lineAt(e - kFrame, s.pixel * 0.9f, s.pixel));
  return woodTexel(g, tone, std::min(seam, 1.0f));
}

// Basket-weave parquet: squares alternate between horizontal and vertical planks.
Texel parquet(TileSpot s) {
  constexpr int kSquares = 4;
  const int cx = static_cast<int>(std::floor(s.u * kSquares));
  const int cy = static_cast<int>(std::floor(s.v * kSquares));
  // Squares with an odd index sum are turned. An even kSquares keeps the alternation intact across
  // the tile edges.
  const bool turned = ((cx + cy) & 1) != 0;
  const TileSpot c = cellSpot(s, kSquares);
  const float along = turned ? s.v : s.u;
  const float across = turned ? s.u : s.v;
  const float local = turned ? c.u : c.v;
  // The grain uses whole-tile coordinates, so 24 lines per tile give 6 per square and 3 per plank.
  const float g = woodGrain(along, across, 24, 51U);
  const float plank = fract(local * 2.0f);
  // Each square holds two planks, so dividing by 2 * 4 = 8 brings the distance back to tile units.
  float seam = lineAt(std::min(plank, 1.0f - plank) / (2.0f * kSquares), s.pixel * 0.7f, s.pixel);
  const float edge = std::min(std::min(c.u, 1.0f - c.u), std::min(c.v, 1.0f - c.v)) / kSquares;
  seam = std::max(seam, lineAt(edge, s.pixel * 0.9f, s.pixel));
  return woodTexel(g, turned ? 0.3f : 0.7f, seam);
}

Texel wood(Surface surface, TileSpot s) {
  switch (surface) {
    case Surface::Player: return onBlock(crate(s), s, 0.05f, 0.08f);
    case Surface::Platform: return onBlock(planks(s, 2, 6, false, 42U), s, 0.05f, 0.07f);
    case Surface::Bg: return planks(s, 4, 12, true, 43U);
    case Surface::Floor: return parquet(s);
  }
  return {};
}

// ---- 4: Circuit ----
struct Circuit {
  int n;
  std::uint32_t seed;

  // Whether a trace links this node to the one on its right: two of four hash values say yes.
  // Wrapped indices make node -1 answer like node n - 1, so a trace leaving the tile re-enters
  // opposite.
  bool right(int i, int j) const { return (hash2(wrapIndex(i, n), wrapIndex(j, n), seed) & 3U) < 2U; }
  // Uses the next three hash bits, so the answer does not reuse those of right; three of eight
  // values say yes.
  bool down(int i, int j) const { return ((hash2(wrapIndex(i, n), wrapIndex(j, n), seed) >> 2) & 7U) < 3U; }
  int degree(int i, int j) const {
    // A link is recorded only at its left or upper end, so the other two directions are asked of
    // the neighbours.
    return int(right(i, j)) + int(down(i, j)) + int(right(i - 1, j)) + int(down(i, j - 1));
  }
  Vec2 node(int i, int j) const {
    const float f = static_cast<float>(n);
    // Not wrapped, unlike the hash lookups: a node outside the tile keeps its outside position, so
    // links over the edge are drawn in place.
    return {(static_cast<float>(i) + 0.5f) / f, (static_cast<float>(j) + 0.5f) / f};
  }
};

Texel circuitBoard(TileSpot s, int n, float trace, std::uint32_t seed) {
  const Circuit c{n, seed};
  const float f = static_cast<float>(n);
  // Index of the nearest node: with n = 4, u = 0.4 gives 1.1, rounded to 1, whose centre is at
  // 0.375.
  const int ci = static_cast<int>(std::lround(s.u * f - 0.5f));
  const int cj = static_cast<int>(std::lround(s.v * f - 0.5f));
  const Vec2 p{s.u, s.v};
  float dTrace = 1e9f;
  // Neighbours are needed because a trace near this pixel may belong to the node on its left or
  // above.
  for (int dj = -1; dj <= 1; ++dj) {
    for (int di = -1; di <= 1; ++di) {
      const int i = ci + di;
      const int j = cj + dj;
      if (c.right(i, j)) dTrace = std::min(dTrace, sdSegment(p, c.node(i, j), c.node(i + 1, j)));
      if (c.down(i, j)) dTrace = std::min(dTrace, sdSegment(p, c.node(i, j), c.node(i, j + 1)));
    }
  }
  const int deg = c.degree(ci, cj);
  const float dNode = sdCircle(p, c.node(ci, cj), 0.0f);
  const bool via = deg == 0 && (hash2(wrapIndex(ci, n), wrapIndex(cj, n), seed + 5U) & 1U) != 0;
  // Dead ends get a large pad, about half of the unconnected nodes a small one, and nodes with two
  // or more links none.
  const float padOuter = deg == 1 ? trace * 2.4f : (via ? trace * 1.6f : 0.0f);
  const float hole = padOuter > 0.0f ? coverage(dNode - trace * 0.8f, s.pixel) : 0.0f;
  const float pad = padOuter > 0.0f ? coverage(dNode - padOuter, s.pixel) * (1.0f - hole) : 0.0f;
  const float copper = std::max(coverage(dTrace - trace, s.pixel), pad);
  // The glow is 1 on the trace and falls to 1/e at three trace widths beyond its edge; the max
  // stops it from exceeding 1 inside.
  const float glow = std::exp(-std::max(dTrace - trace, 0.0f) / (trace * 3.0f));
  const float base = 0.88f + grain(s, 32, seed + 9U) * 0.05f;
  return {base + 0.1f * copper + 0.03f * glow - 0.1f * hole, 1.0f - 0.62f * copper - 0.1f * glow * (1.0f - copper)};
}

// The block is a chip: a dark package with pins, on a board of traces.
Texel chip(TileSpot s) {
  Texel t = circuitBoard(s, 5, 0.018f, 61U);
  const Vec2 p{s.u, s.v};
  constexpr float kHalf = 0.22f;
  float pins = 1e9f;
  for (int k = 0; k < 3; ++k) {
    // Offsets 0.38, 0.5 and 0.62. Each pin is a bar through the whole package; the body painted
    // over it leaves 0.07 showing at either end.
    const float o = 0.5f + (static_cast<float>(k) - 1.0f) * 0.12f;
    pins = std::min(pins, sdRoundBox(p, {o, 0.5f}, 0.025f, kHalf + 0.07f, 0.01f));
    pins = std::min(pins, sdRoundBox(p, {0.5f, o}, kHalf + 0.07f, 0.025f, 0.01f));
  }
  const float pin = coverage(pins, s.pixel);
  const float body = sdRoundBox(p, {0.5f, 0.5f}, kHalf, kHalf, 0.035f);
  const float inside = coverage(body, s.pixel);
  // Adding a pixel moves the line just inside the body, where the mix below does not cut it away.
  const float outline = lineAt(body + s.pixel, s.pixel * 0.9f, s.pixel);
  const float dimple = coverage(sdCircle(p, {0.5f - kHalf + 0.07f, 0.5f - kHalf + 0.07f}, 0.025f), s.pixel);
  // The nesting sets the layers: pins cover the board, then the body covers both.
  t.shade = mix(mix(t.shade, 0.98f, pin), 0.8f + 0.08f * dimple, inside);
  t.mask = mix(mix(t.mask, 0.3f, pin), 1.0f - 0.5f * outline - 0.4f * dimple, inside);
  return t;
}

Texel circuit(Surface surface, TileSpot s) {
  switch (surface) {
    case Surface::Player: return onBlock(chip(s), s, 0.06f, 0.07f);
    case Surface::Platform: return onBlock(circuitBoard(s, 4, 0.02f, 62U), s, 0.05f, 0.07f);
    case Surface::Bg: return circuitBoard(s, 8, 0.007f, 63U);
    case Surface::Floor: return circuitBoard(s, 8, 0.014f, 64U);
  }
  return {};
}

// ---- 5: Waves ----
Texel waveBands(TileSpot s, int bands, int ripples, float amplitude, std::uint32_t seed) {
  const float wobble = (tileNoise(s.u, s.v, 3, seed) - 0.5f) * amplitude * 0.6f;
  // Each term must repeat over the tile: bands and ripples are whole numbers, so the phase gains
  // only whole cycles from edge to edge.
  const float phase = s.v * static_cast<float>(bands) + amplitude * std::sin(kTau * s.u * static_cast<float>(ripples)) +
                      0.3f * amplitude * std::sin(kTau * (s.u * static_cast<float>(ripples * 2) + s.v)) + wobble;
  const float swell = std::cos(kTau * phase);
  const float f = fract(phase);
  const float crestPixel = s.pixel * static_cast<float>(bands) * 1.3f;
  // Distance to the nearest whole phase, where swell also peaks, so the crest line sits on the
  // brightest part of the wave. The foam line follows 0.18 of a cycle later.
  const float crest = lineAt(std::min(f, 1.0f - f), crestPixel * 1.2f, crestPixel);
  const float foam = lineAt(std::fabs(f - 0.18f), crestPixel * 0.6f, crestPixel);
  return {0.9f + 0.06f * swell + 0.04f * crest + grain(s, 32, seed + 1U) * 0.02f,
          1.0f - 0.55f * crest - 0.3f * foam - 0.1f * (1.0f - swell) * 0.5f};
}

Texel waves(Surface surface, TileSpot s) {
  switch (surface) {
    case Surface::Player: return onBlock(waveBands(s, 3, 1, 0.22f, 71U), s, 0.07f, 0.07f);
    case Surface::Platform: return onBlock(waveBands(s, 2, 2, 0.14f, 72U), s, 0.05f, 0.07f);
    case Surface::Bg: return waveBands(s, 4, 1, 0.35f, 73U);
    case Surface::Floor: return waveBands(s, 6, 2, 0.2f, 74U);
  }
  return {};
}

// ---- 6: Checker ----
Texel checkerBoard(TileSpot s, int n, bool diamond, float depth) {
  const float k = static_cast<float>(n);
  // The diamond layout turns the board by 45 degrees. n must be even in both layouts, otherwise
  // the colours or cells would not match at the tile edges.
  const float x = diamond ? (s.u + s.v) * k * 0.5f : s.u * k;
  const float y = diamond ? (s.u - s.v) * k * 0.5f : s.v * k;
  const float blur = s.pixel * k * 0.35f;
  // The product of the two waves is +1 where their signs agree and -1 where they differ, which
  // maps to 1 and 0.
  const float checker = 0.5f + 0.5f * squareWave(x * 0.5f, blur) * squareWave(y * 0.5f, blur);
  const Bevel b = bevel({fract(x), fract(y), s.pixel * k}, 0.12f);
  return {0.9f + 0.07f * b.light + 0.02f * checker + grain(s, 32, 81U) * 0.03f,
          1.0f - depth * (1.0f - checker) - 0.12f * b.rim};
}

Texel checker(Surface surface, TileSpot s) {
  switch (surface) {
    case Surface::Player: return onBlock(checkerBoard(s, 4, false, 0.5f), s, 0.06f, 0.06f);
    case Surface::Platform: return onBlock(checkerBoard(s, 4, true, 0.45f), s, 0.05f, 0.06f);
    case Surface::Bg: return checkerBoard(s, 4, true, 0.22f);
    case Surface::Floor: return checkerBoard(s, 8, false, 0.45f);
  }
  return {};
}

// ---- 7: Stars and sparkles ----
Texel starField(TileSpot s, int cells, float size, std::uint32_t seed) {
  const float f = static_cast<float>(cells);
  const int cx = static_cast<int>(std::floor(s.u * f));
  const int cy = static_cast<int>(std::floor(s.v * f));
  const Vec2 p{s.u, s.v};
  float body = 0.0f;
  float glow = 0.0f;
  float twinkle = 0.0f;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int i = cx + dx;
      const int j = cy + dy;
      // Wrapped indices choose the random values while the plain ones place the star, so a star
      // crossing the tile edge is the same on both sides.
      const int wi = wrapIndex(i, cells);
      const int wj = wrapIndex(j, cells);
      const std::uint32_t h = hash2(wi, wj, seed);
      const Vec2 c{(static_cast<float>(i) + 0.25f + 0.5f * hashUnit(wi, wj, seed + 1U)) / f,
                   (static_cast<float>(j) + 0.25f + 0.5f * hashUnit(wi, wj, seed + 2U)) / f};
      const float outer = size / f * (0.6f + 0.4f * hashUnit(wi, wj, seed + 3U));
      const Vec2 t{(static_cast<float>(i) + hashUnit(wi, wj, seed + 5U)) / f,
                   (static_cast<float>(j) + hashUnit(wi, wj, seed + 6U)) / f};
      // Each cell also gets one tiny dot at a place of its own. This comes before the skip below,
      // which concerns only the big star.
      twinkle = std::max(twinkle, coverage(sdCircle(p, t, outer * 0.12f), s.pixel));
      // Beyond a few radii the glow has faded to nothing: skip the costly shape.
      const float reach = sdCircle(p, c, outer);
      // The star lies within its outer circle, so its distance here exceeds 4 * outer and the glow
      // is below exp(-8), about 0.0003.
      if (reach > outer * 4.0f) {
        continue;
      }
      const int points = (h & 1U) ? 4 : 5;
      const float inner = outer * (points == 4 ? 0.32f : 0.45f);
      const float d = sdStar(p, c, outer, inner, points, hashUnit(wi, wj, seed + 4U) * kTau);
      // Taking the maximum instead of a sum keeps overlapping stars from exceeding 1.
      body = std::max(body, coverage(d, s.pixel));
      glow = std::max(glow, std::exp(-std::max(d, 0.0f) / (outer * 0.5f)));
    }
  }
  return {0.89f + 0.11f * body + 0.05f * glow + 0.06f * twinkle + grain(s, 32, seed + 7U) * 0.02f,
          1.0f - 0.8f * body - 0.18f * glow * (1.0f - body) - 0.5f * twinkle};
}

// One large star in the middle of the block with a few sparkles around it.
Texel heroStar(TileSpot s) {
  Texel t = starField(s, 3, 0.3f, 91U);
  const float d = sdStar({s.u, s.v}, {0.5f, 0.52f}, 0.3f, 0.13f, 5, -kPi * 0.5f);
  const float star = coverage(d, s.pixel);
  const float edge = lineAt(d + 0.03f, s.pixel * 0.9f, s.pixel);
  t.shade = mix(t.shade, 1.0f, star);
  t.mask = mix(t.mask, 0.22f + 0.5f * edge, star);
  return t;
}

Texel stars(Surface surface, TileSpot s) {
  switch (surface) {
    case Surface::Player: return onBlock(heroStar(s), s, 0.07f, 0.07f);
    case Surface::Platform: return onBlock(starField(s, 4, 0.32f, 92U), s, 0.05f, 0.07f);
    case Surface::Bg: return starField(s, 5, 0.36f, 93U);
    case Surface::Floor: return starField(s, 8, 0.3f, 94U);
  }
  return {};
}

// ---- 8: Hexagons ----
Texel honeycomb(TileSpot s, int cols, int rows, float line, float depth, std::uint32_t seed) {
  const HexCell c = hexCell(s, cols, rows);
  const float hexPixel = s.pixel * static_cast<float>(cols);
  const float border = lineAt(c.edge, line, hexPixel);
  // A second, thinner outline inside each cell, at three line widths from the border.
  const float inner = lineAt(c.edge - line * 3.0f, hexPixel * 0.6f, hexPixel);
  const float tone = hashUnit(c.idX, c.idY, seed);
  // Light along the border that fades out by five line widths and favours the upper left, where dx
  // + dy is negative: -0.5 gives full strength, +0.5 none.
  const float rimLight = (1.0f - smoothstep(line, line * 5.0f, c.edge)) * clamp01(0.5f - (c.dx + c.dy));
  return {0.87f + 0.08f * tone + 0.06f * rimLight - 0.04f * border + grain(s, 32, seed + 1U) * 0.02f,
          1.0f - depth * border - 0.3f * depth * inner - 0.15f * tone * depth};
}

Texel hexes(Surface surface, TileSpot s) {
  switch (surface) {
    case Surface::Player: return onBlock(honeycomb(s, 5, 3, 0.035f, 0.7f, 101U), s, 0.06f, 0.07f);
    case Surface::Platform: return onBlock(honeycomb(s, 5, 3, 0.04f, 0.7f, 102U), s, 0.05f, 0.07f);
    case Surface::Bg: return honeycomb(s, 5, 3, 0.015f, 0.45f, 103U);
    case Surface::Floor: return honeycomb(s, 7, 4, 0.035f, 0.6f, 104U);
  }
  return {};
}

// ---- 9: Marble ----
Texel marbleSlab(TileSpot s, int freqU, int freqV, float turbulence, std::uint32_t seed) {
  const float turb = tileFbm(s.u, s.v, 2, 4, seed) - 0.5f;
  const float cloud = tileFbm(s.u, s.v, 2, 4, seed + 1U);
  const float coord = s.u * static_cast<float>(freqU) + s.v * static_cast<float>(freqV) + turb * turbulence;
  // Veins lie where coord is whole, and the power narrows them: 0.1 away, (1 - 0.309)^6 leaves
  // about 0.11. The absolute sine repeats every 1, so whole frequencies tile.
  const float vein = std::pow(1.0f - std::fabs(std::sin(kPi * coord)), 6.0f);
  const float fineTurb = tileFbm(s.u, s.v, 3, 4, seed + 2U) - 0.5f;
  // The minus sign slants the fine veins against the main ones; the higher power below makes them
  // much thinner.
  const float fineCoord =
      s.u * static_cast<float>(freqV * 2) - s.v * static_cast<float>(freqU) + fineTurb * turbulence * 1.4f;
  const float fine = std::pow(1.0f - std::fabs(std::sin(kPi * fineCoord)), 18.0f);
  return {0.87f + 0.1f * cloud - 0.08f * vein - 0.03f * fine,
          1.0f - 0.6f * vein - 0.3f * fine - 0.14f * (cloud - 0.5f)};
}

Texel marble(Surface surface, TileSpot s) {
  switch (surface) {
    case Surface::Player: return onBlock(marbleSlab(s, 1, 1, 1.6f, 111U), s, 0.05f, 0.08f);
    case Surface::Platform: return onBlock(marbleSlab(s, 2, 1, 1.4f, 112U), s, 0.05f, 0.08f);
    case Surface::Bg: return marbleSlab(s, 1, 2, 1.8f, 113U);
    case Surface::Floor: return marbleSlab(s, 2, 2, 1.6f, 114U);
  }
  return {};
}

// The position is the theme id. A missing entry would compile and leave a null pointer, so
// kThemeCount must change together with this list.
constexpr ThemePattern kPatterns[kThemeCount] = {
    classic, dots, bricks, wood, circuit, waves, checker, stars, hexes, marble,
};

}  // namespace

ThemePattern themePattern(int id) { return (id >= 0 && id < kThemeCount) ? kPatterns[id] : kPatterns[0]; }

}  // namespace assetgen
