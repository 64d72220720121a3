/*
 * Places the game's screen and the world's view in a surface, in whole pixels, and carries both
 * over to drawing targets of other sizes. ApplySurface writes the result into the Device and the
 * other functions read it from there, so it has to run after portraitRatio is set and again when
 * the size or the insets change. A view size of 0 means the view is the screen; a surface size of
 * 0 means no surface was applied.
 */
#include "engine/platform/ScreenFit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

PixelRect FitScreen(int surfaceWidth, int surfaceHeight, float portraitRatio) {
  const int w = std::max(surfaceWidth, 1), h = std::max(surfaceHeight, 1);
  // Every portrait surface is the game's screen, however wide; only landscape and square ones get bars.
  if (portraitRatio <= 0.0f || h > w) return {0, 0, w, h};
  // 1920 x 1080 with a ratio of 1.5 gives a strip 720 wide at x = 600. The upper clamp matters for
  // ratios below 1, where the strip would be wider than a square surface.
  const int width = std::clamp(static_cast<int>(std::lround(static_cast<float>(h) / portraitRatio)), 1, w);
  return {(w - width) / 2, 0, width, h};
}

void ApplySurface(Device& device, int surfaceWidth, int surfaceHeight) {
  const PixelRect screen = FitScreen(surfaceWidth, surfaceHeight, device.portraitRatio);
  // Kept at 1 or more, since the functions below take 0 for "no surface applied".
  device.surfaceWidth = std::max(surfaceWidth, 1);
  device.surfaceHeight = std::max(surfaceHeight, 1);
  device.screenX = screen.x;
  device.screenY = screen.y;
  device.screenWidth = screen.width;
  device.screenHeight = screen.height;
  // Clears the view an earlier call with insets may have left, so ViewInSurface goes back to the
  // screen.
  device.viewX = device.viewY = device.viewWidth = device.viewHeight = 0;
}

void ApplySurface(Device& device, int surfaceWidth, int surfaceHeight, const Insets& insets) {
  ApplySurface(device, surfaceWidth, surfaceHeight);
  if (insets == Insets{}) return;
  const PixelRect fitted{device.screenX, device.screenY, device.screenWidth, device.screenHeight};
  // The safe part of the surface, cut to the fitted screen (a bar may already lie over an inset).
  const int x0 = std::max(fitted.x, std::max(insets.left, 0));
  // The bottom inset moves the origin because y counts upwards. A fitted part 2000 high with
  // insets of 50 below and 100 above gives y0 = 50, y1 = 1900 and a screen 1850 high.
  const int y0 = std::max(fitted.y, std::max(insets.bottom, 0));
  const int x1 = std::min(fitted.x + fitted.width, device.surfaceWidth - std::max(insets.right, 0));
  const int y1 = std::min(fitted.y + fitted.height, device.surfaceHeight - std::max(insets.top, 0));
  // Insets that meet or overlap still leave one pixel inside the fitted part: 100 wide with 60 on
  // both sides gives x0 = 60, x1 = 40 and so a width of 1.
  device.screenX = std::min(x0, fitted.x + fitted.width - 1);
  device.screenY = std::min(y0, fitted.y + fitted.height - 1);
  device.screenWidth = std::max(x1 - device.screenX, 1);
  device.screenHeight = std::max(y1 - device.screenY, 1);
  device.viewX = fitted.x;
  device.viewY = fitted.y;
  device.viewWidth = fitted.width;
  device.viewHeight = fitted.height;
}

PixelRect ViewInSurface(const Device& device) {
  if (device.viewWidth <= 0 || device.viewHeight <= 0)
    return {device.screenX, device.screenY, device.screenWidth, device.screenHeight};
  return {device.viewX, device.viewY, device.viewWidth, device.viewHeight};
}

int SurfaceWidth(const Device& device) { return device.surfaceWidth > 0 ? device.surfaceWidth : device.screenWidth; }

int SurfaceHeight(const Device& device) {
  return device.surfaceHeight > 0 ? device.surfaceHeight : device.screenHeight;
}

Vec2 SurfaceToScreen(const Device& device, const Vec2& surfacePoint) {
  if (device.surfaceWidth <= 0 || device.surfaceHeight <= 0) return surfacePoint;
  return surfacePoint - Vec2(static_cast<float>(device.screenX), static_cast<float>(device.screenY));
}

namespace {

PixelRect InTarget(const Device& device, const PixelRect& r, int targetWidth, int targetHeight) {
  if (device.surfaceWidth <= 0 || device.surfaceHeight <= 0) return {0, 0, targetWidth, targetHeight};
  const double sx = static_cast<double>(targetWidth) / device.surfaceWidth;
  const double sy = static_cast<double>(targetHeight) / device.surfaceHeight;
  const auto scaled = [](int v, double s) { return static_cast<int>(std::lround(v * s)); };
  // Edges are rounded, not sizes, so rectangles that touch in the surface still touch in the
  // target: at a scale of 1.5, the pixels 0..1 and 1..2 become 0..2 and 2..3.
  const int x0 = scaled(r.x, sx), y0 = scaled(r.y, sy);
  const int x1 = scaled(r.x + r.width, sx), y1 = scaled(r.y + r.height, sy);
  return {x0, y0, std::max(x1 - x0, 1), std::max(y1 - y0, 1)};
}

// The view at its own shape, as large as the target allows, centred.
PixelRect FittedView(const PixelRect& view, int targetWidth, int targetHeight) {
  const int tw = std::max(targetWidth, 1), th = std::max(targetHeight, 1);
  const int vw = std::max(view.width, 1), vh = std::max(view.height, 1);
  // The side that fills the target is the target's own; only the other one is scaled and rounded.
  if (static_cast<int64_t>(tw) * vh > static_cast<int64_t>(th) * vw) {
    const int width = std::clamp(static_cast<int>(std::lround(static_cast<double>(th) * vw / vh)), 1, tw);
    return {(tw - width) / 2, 0, width, th};
  }
  const int height = std::clamp(static_cast<int>(std::lround(static_cast<double>(tw) * vh / vw)), 1, th);
  return {0, (th - height) / 2, tw, height};
}

}  // namespace

bool TargetHasSurfaceShape(const Device& device, int targetWidth, int targetHeight) {
  if (device.surfaceWidth <= 0 || device.surfaceHeight <= 0) return true;
  const double sw = device.surfaceWidth, sh = device.surfaceHeight, tw = targetWidth, th = targetHeight;
  // Either side worked out from the other at the surface's shape is within a pixel of the target's own.
  constexpr double kPixel = 1.0 + 1e-9;
  // One matching side is enough, as rounding the short side shifts the long one by more. For a
  // 1000 x 2000 surface, 333 x 667 passes (333.5 against 333) and 500 x 900 does not (off by 50
  // and 100).
  return std::fabs(tw - th * sw / sh) <= kPixel || std::fabs(th - tw * sh / sw) <= kPixel;
}

PixelRect ScreenInTarget(const Device& device, int targetWidth, int targetHeight) {
  const PixelRect screen{device.screenX, device.screenY, device.screenWidth, device.screenHeight};
  if (TargetHasSurfaceShape(device, targetWidth, targetHeight))
    return InTarget(device, screen, targetWidth, targetHeight);
  const PixelRect view = ViewInSurface(device), fitted = FittedView(view, targetWidth, targetHeight);
  // The scales come from the rounded fitted size, so a screen edge lying on the view's edge lands
  // exactly on the fitted edge. With that 400 x 800 fitted view, a screen from y = 50 to 1900 is
  // scaled by 0.4 to 20 to 760.
  const double sx = static_cast<double>(fitted.width) / std::max(view.width, 1);
  const double sy = static_cast<double>(fitted.height) / std::max(view.height, 1);
  const auto at = [](int origin, int v, double s) { return origin + static_cast<int>(std::lround(v * s)); };
  const int x0 = at(fitted.x, screen.x - view.x, sx), y0 = at(fitted.y, screen.y - view.y, sy);
  const int x1 = at(fitted.x, screen.x + screen.width - view.x, sx);
  const int y1 = at(fitted.y, screen.y + screen.height - view.y, sy);
  return {x0, y0, std::max(x1 - x0, 1), std::max(y1 - y0, 1)};
}

PixelRect ViewInTarget(const Device& device, int targetWidth, int targetHeight) {
  // Has to branch on the same test as ScreenInTarget, or the screen and the world behind it would
  // be placed by different scales.
  if (TargetHasSurfaceShape(device, targetWidth, targetHeight))
    return InTarget(device, ViewInSurface(device), targetWidth, targetHeight);
  return FittedView(ViewInSurface(device), targetWidth, targetHeight);
}

}  // namespace eng
