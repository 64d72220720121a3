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

// Whether a drawing target of this size has the surface's shape (to within a pixel), so that it
// shows the whole surface as it is (a window's drawable may have more pixels than the surface
// has). True for a device without a surface. A target of another shape (a replay recorded on
// another screen, watched in this window) shows the world's view at its own shape instead.
bool TargetHasSurfaceShape(const Device& device, int targetWidth, int targetHeight);

// The screen's rectangle in a drawing target of `targetWidth` x `targetHeight` pixels: in a
// target of the surface's shape where the surface puts it; in one of another shape inside the
// fitted view (ViewInTarget).
PixelRect ScreenInTarget(const Device& device, int targetWidth, int targetHeight);
// The same for the world's view (ViewInSurface). In a target of another shape than the surface,
// the view keeps its own shape: scaled to fit the target, centred, with bars beside it
// (pillarbox) or above and below it (letterbox).
PixelRect ViewInTarget(const Device& device, int targetWidth, int targetHeight);

}  // namespace eng
