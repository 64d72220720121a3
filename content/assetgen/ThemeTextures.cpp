/*
 * Queues one job for each pair of theme and surface, 10 * 4 = 40 in all. When run, a job evaluates
 * the theme's pattern once per pixel and returns two encoded greyscale pictures, the shade and the
 * mask.
 */
#include "ThemeTextures.h"

#include "Image.h"
#include "ThemePatterns.h"

#include <string>

namespace assetgen {

namespace {

struct SurfaceInfo {
  Surface surface;
  const char* part;
  int size;  // pixels; block and platform fill much of the screen, so they get more
};

constexpr SurfaceInfo kSurfaces[] = {
    {Surface::Player, "player", 256},
    {Surface::Platform, "platform", 256},
    {Surface::Bg, "bg", 256},
    {Surface::Floor, "floor", 128},
};

std::vector<GeneratedFile> renderSurface(int id, const SurfaceInfo& info) {
  const ThemePattern pattern = themePattern(id);
  Image texture(info.size, info.size);
  Image mask(info.size, info.size);
  const float pixel = 1.0f / static_cast<float>(info.size);
  for (int y = 0; y < info.size; ++y) {
    for (int x = 0; x < info.size; ++x) {
      // Sampling at pixel centres keeps u and v strictly between 0 and 1, so cell indices taken by
      // floor stay below their count.
      const TileSpot spot{(static_cast<float>(x) + 0.5f) * pixel, (static_cast<float>(y) + 0.5f) * pixel, pixel};
      const Texel t = pattern(info.surface, spot);
      texture.setGrey(x, y, t.shade);
      mask.setGrey(x, y, t.mask);
    }
  }
  // Theme 3 with part "bg" gives theme3_bg.png and theme3_bgMask.png.
  const std::string stem = "theme" + std::to_string(id) + "_" + info.part;
  return {{stem + ".png", encodePng(texture)}, {stem + "Mask.png", encodePng(mask)}};
}

}  // namespace

void addThemeTextureJobs(std::vector<AssetJob>& jobs) {
  for (int id = 0; id < kThemeCount; ++id)
    for (const SurfaceInfo& info : kSurfaces) jobs.emplace_back([id, info] { return renderSurface(id, info); });
}

}  // namespace assetgen
