#include "engine/platform/ScreenFit.h"

#include <algorithm>
#include <cmath>

namespace eng {

PixelRect FitScreen(int surfaceWidth, int surfaceHeight, float portraitRatio) {
  const int w = std::max(surfaceWidth, 1), h = std::max(surfaceHeight, 1);
  // Every portrait surface is the game's screen, however wide; only landscape and square ones get bars.
  if (portraitRatio <= 0.0f || h > w) return {0, 0, w, h};
  const int width = std::clamp(static_cast<int>(std::lround(static_cast<float>(h) / portraitRatio)), 1, w);
  return {(w - width) / 2, 0, width, h};
}

void ApplySurface(Device& device, int surfaceWidth, int surfaceHeight) {
  const PixelRect screen = FitScreen(surfaceWidth, surfaceHeight, device.portraitRatio);
  device.surfaceWidth = std::max(surfaceWidth, 1);
  device.surfaceHeight = std::max(surfaceHeight, 1);
  device.screenX = screen.x;
  device.screenY = screen.y;
  device.screenWidth = screen.width;
  device.screenHeight = screen.height;
}

int SurfaceWidth(const Device& device) { return device.surfaceWidth > 0 ? device.surfaceWidth : device.screenWidth; }

int SurfaceHeight(const Device& device) {
  return device.surfaceHeight > 0 ? device.surfaceHeight : device.screenHeight;
}

Vec2 SurfaceToScreen(const Device& device, const Vec2& surfacePoint) {
  if (device.surfaceWidth <= 0 || device.surfaceHeight <= 0) return surfacePoint;
  return surfacePoint - Vec2(static_cast<float>(device.screenX), static_cast<float>(device.screenY));
}

PixelRect ScreenInTarget(const Device& device, int targetWidth, int targetHeight) {
  if (device.surfaceWidth <= 0 || device.surfaceHeight <= 0) return {0, 0, targetWidth, targetHeight};
  const double sx = static_cast<double>(targetWidth) / device.surfaceWidth;
  const double sy = static_cast<double>(targetHeight) / device.surfaceHeight;
  const auto scaled = [](int v, double s) { return static_cast<int>(std::lround(v * s)); };
  const int x0 = scaled(device.screenX, sx), y0 = scaled(device.screenY, sy);
  const int x1 = scaled(device.screenX + device.screenWidth, sx), y1 = scaled(device.screenY + device.screenHeight, sy);
  return {x0, y0, std::max(x1 - x0, 1), std::max(y1 - y0, 1)};
}

}  // namespace eng
