#pragma once
#include "engine/platform/Device.h"
#include "engine/scene/EngineMath.h"

namespace eng {

// A rectangle of whole pixels: lower-left corner and size.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
};

// Where the game's screen sits in a surface of this size: all of it when the surface is taller than
// it is wide (or the ratio is 0), else (landscape and square) a centred full-height strip whose
// height is `portraitRatio` times its width (at least one pixel wide).
PixelRect FitScreen(int surfaceWidth, int surfaceHeight, float portraitRatio);

// Makes a surface of this size the device's: its screen becomes the fitted part (device.portraitRatio).
void ApplySurface(Device& device, int surfaceWidth, int surfaceHeight);

// Margins of the surface, in its pixels, that the controls must keep out of (a phone's safe-area insets).
struct Insets {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  bool operator==(const Insets&) const = default;
};

// As above, but the screen is only the fitted part's piece inside the insets (at least a pixel);
// the world is still drawn over the whole fitted part, so the scene fills the insets.
void ApplySurface(Device& device, int surfaceWidth, int surfaceHeight, const Insets& insets);

// The world's view in the surface: the device's view, or the screen when it has none.
PixelRect ViewInSurface(const Device& device);

// The surface's size in pixels (the screen's when none was applied).
int SurfaceWidth(const Device& device);
int SurfaceHeight(const Device& device);

// A surface point (pixels, origin bottom-left) to the screen's own pixels; points on a bar land
// outside [0, screen size).
Vec2 SurfaceToScreen(const Device& device, const Vec2& surfacePoint);

// The screen's rectangle in a drawing target of `targetWidth` x `targetHeight` pixels that shows
// the whole surface (a window's drawable may have more pixels than the surface has).
PixelRect ScreenInTarget(const Device& device, int targetWidth, int targetHeight);
// The same for the world's view (ViewInSurface).
PixelRect ViewInTarget(const Device& device, int targetWidth, int targetHeight);

}  // namespace eng
