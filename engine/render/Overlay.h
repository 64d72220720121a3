#pragma once
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/EngineMath.h"

namespace eng {

// One textured quad drawn above the world, in screen pixels (origin bottom-left).
// Corners run bottom-left, bottom-right, top-right, top-left; uv likewise (v up).
struct OverlayQuad {
  const Texture* texture = nullptr;  // null: plain colour
  Vec2 corners[4];
  Vec2 uv[4];
  Color color{1.0f};
  // Glyph quads sample only alpha from the texture (a coverage atlas).
  bool alphaOnly = false;
  // Optional: the quad is cut to this texture's alpha, over the same texture coordinates.
  const Texture* mask = nullptr;
};

// A system that contributes quads above the world (the user interface). The drawing backend asks
// each such system for its quads after the world camera, in system order.
class OverlaySource {
 public:
  virtual ~OverlaySource() = default;
  virtual void CollectOverlay(std::vector<OverlayQuad>& out) = 0;
};

}  // namespace eng
