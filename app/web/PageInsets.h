#pragma once

namespace eng {
class Device;
}

namespace app::web {

// The page's safe-area insets (a phone's notch, rounded corners and home bar), as fractions of the
// canvas box it last gave (top, right, bottom, left); out-of-range or non-finite values count as 0.
void SetPageInsets(double top, double right, double bottom, double left);

// Lays the device's screen out inside those insets, with the world's view over the whole fitted
// surface, so the scene fills the insets and the controls keep out of them. Each frame, after the
// window's events (a resize lays the surface out afresh).
void ApplyPageInsets(eng::Device& device);

}  // namespace app::web
