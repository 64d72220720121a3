#pragma once
// The ten theme looks as functions of a tile position. Each returns, per pixel, the
// brightness of the main texture and the value of the mask: the game's shader
// multiplies its colours by the texture and tints strongly where the mask is white,
// letting the light texture show through as a highlight where the mask is dark.

#include "PatternKit.h"

namespace assetgen {

enum class Surface { Player, Platform, Bg, Floor };

struct Texel {
  float shade = 1.0f;  // texture brightness: mostly light so tints come through
  float mask = 1.0f;   // 1 = tint fully, towards 0 = show the highlight pattern
};

using ThemePattern = Texel (*)(Surface surface, TileSpot spot);

inline constexpr int kThemeCount = 10;

// Pattern of theme `id`, 0 .. kThemeCount - 1; out-of-range ids give theme 0.
ThemePattern themePattern(int id);

}  // namespace assetgen
