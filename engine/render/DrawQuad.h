#pragma once
#include "engine/render/Shader.h"
#include "engine/scene/EngineMath.h"

namespace eng {

class Texture;

// One quad ready for drawing: corners already in clip space (x, y in [-1, 1]), in the order
// bottom-left, bottom-right, top-right, top-left. Textures are borrowed for the frame.
struct DrawQuad {
  Vec2 position[4];
  Vec2 uv[4];
  Color color[4];
  const Texture* mainTexture = nullptr;  // null: white
  const Texture* maskTexture = nullptr;  // null: white (tint everywhere)
  QuadMode mode = QuadMode::Sprite;
};

// A colour as the drawing stores it, 8 bits a channel. A frame's quads carry their colours on this
// grid, so that a quad cut into pieces has corners that blend exactly as the whole quad's did.
inline Color OnByteGrid(const Color& c) {
  const auto snap = [](float v) { return static_cast<float>(static_cast<int>(Clamp01(v) * 255.0f + 0.5f)) / 255.0f; };
  return {snap(c.r), snap(c.g), snap(c.b), snap(c.a)};
}

// Texture coordinate of a quad corner (corner01 in [0, 1]^2): offset + corner * scale.
// Repeat wrapping makes offsets and scales beyond [0, 1] tile.
inline Vec2 CornerUv(const Vec2& offset, const Vec2& scale, const Vec2& corner01) { return offset + corner01 * scale; }

// The unit-square corners in DrawQuad order.
inline constexpr float kCorner01[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};

}  // namespace eng
