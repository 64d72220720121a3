#pragma once
#include "engine/scene/EngineMath.h"

namespace eng {

// A window position (SDL: points, origin top-left) to screen pixels as the game sees them
// (origin bottom-left, `screen` pixels across). On high-DPI displays the drawable has more pixels
// than the window has points, and the app may report another screen size: both scale here.
inline Vec2 SdlWindowToScreen(float x, float y, int windowWidth, int windowHeight, int screenWidth, int screenHeight) {
  const float sx = static_cast<float>(screenWidth) / static_cast<float>(windowWidth > 0 ? windowWidth : 1);
  const float sy = static_cast<float>(screenHeight) / static_cast<float>(windowHeight > 0 ? windowHeight : 1);
  return {x * sx, static_cast<float>(screenHeight) - y * sy};
}

}  // namespace eng
