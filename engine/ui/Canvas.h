#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/EngineMath.h"

namespace eng {

// Root of a user-interface tree, drawn above the world. Canvas units scale to the screen so that
// the reference resolution fits: 0 matches the width, 1 the height, in between blends (log scale).
class Canvas : public Behaviour<Canvas> {
 public:
  Vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.5f;
  // Screen pixels per canvas unit for the current screen.
  float scaleFactor() const;
  // The canvas rectangle's size in canvas units for the current screen.
  Vec2 size() const;
};

}  // namespace eng
