#include "AppIcon.h"

#include "Image.h"
#include "MathUtil.h"
#include "Sdf.h"

#include <algorithm>
#include <string>

namespace assetgen {

namespace {

struct Rgb {
  float r, g, b;
};

Rgb mixRgb(Rgb a, Rgb b, float t) { return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)}; }

// Colours of the first palette: the panel gradient, the platforms and the block.
constexpr Rgb kTop{1.0f, 0.62f, 0.478f};
constexpr Rgb kBottom{1.0f, 0.435f, 0.49f};
constexpr Rgb kPlatform{1.0f, 0.945f, 0.816f};
constexpr Rgb kBlock{0.141f, 0.314f, 0.42f};

// The icon is designed on a 256-unit square and evaluated at the pixel centres of any size, so
// every size is drawn afresh rather than scaled down. A maskable icon (the phone cuts it to its
// own shape) fills the whole square and keeps the drawing inside the middle circle of 80%.
Image drawIcon(int size, bool maskable = false) {
  Image image(size, size);
  const float unit = 256.0f / static_cast<float>(size);  // design units per pixel
  const float zoom = maskable ? 1.0f / 0.8f : 1.0f;      // design units per icon unit
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Vec2 at{(static_cast<float>(x) + 0.5f) * unit, (static_cast<float>(y) + 0.5f) * unit};
      const Vec2 p{(at.x - 128.0f) * zoom + 128.0f, (at.y - 128.0f) * zoom + 128.0f};
      const float tile = sdRoundBox(p, {128.0f, 128.0f}, 116.0f, 116.0f, 44.0f);
      const float tileAlpha = maskable ? 1.0f : coverage(tile, unit);
      if (tileAlpha <= 0.0f) {
        image.set(x, y, 0.0f, 0.0f, 0.0f, 0.0f);
        continue;
      }
      Rgb c = mixRgb(kTop, kBottom, clamp01((at.y - 12.0f) / 232.0f));
      // The stack: a wide bottom platform, a narrower one on it, and the next one sliding in.
      const float stack = std::min(sdRoundBox(p, {128.0f, 196.0f}, 72.0f, 18.0f, 4.0f),
                                   sdRoundBox(p, {120.0f, 160.0f}, 56.0f, 18.0f, 4.0f));
      const float sliding = sdRoundBox(p, {176.0f, 124.0f}, 34.0f, 14.0f, 4.0f);
      c = mixRgb(c, kPlatform, coverage(std::min(stack, sliding), unit * zoom));
      // The block in mid-hop, a little turned.
      const float s = 0.28f, k = 0.96f;  // sine and cosine of the turn
      const Vec2 q{(p.x - 104.0f) * k + (p.y - 92.0f) * s, -(p.x - 104.0f) * s + (p.y - 92.0f) * k};
      c = mixRgb(c, kBlock, coverage(sdRoundBox(q, {0.0f, 0.0f}, 30.0f, 30.0f, 5.0f), unit * zoom));
      image.set(x, y, c.r, c.g, c.b, tileAlpha);
    }
  }
  return image;
}

}  // namespace

const std::vector<int>& appIconSizes() {
  static const std::vector<int> sizes = {16, 24, 32, 48, 64, 128, 256, 512};
  return sizes;
}

void addAppIconJobs(std::vector<AssetJob>& jobs) {
  jobs.emplace_back([] {
    std::vector<GeneratedFile> files;
    for (int size : appIconSizes())
      files.push_back({"app_icon_" + std::to_string(size) + ".png", encodePng(drawIcon(size))});
    // The browser build's installable app: the two sizes its manifest names, and the maskable one.
    for (int size : {192, 512})
      files.push_back({"web_icon_" + std::to_string(size) + ".png", encodePng(drawIcon(size))});
    files.push_back({"web_icon_maskable_512.png", encodePng(drawIcon(512, true))});
    return files;
  });
}

}  // namespace assetgen
