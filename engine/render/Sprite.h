#pragma once
#include "engine/render/Texture.h"
#include "engine/scene/EngineMath.h"

namespace eng {

// A region of a texture shown by a sprite renderer. Sprites cut from one texture (an atlas) draw in
// one batch when they follow each other in drawing order.
struct Sprite {
  TexturePtr texture;
  // The region in texture coordinates (0..1, origin bottom-left): offset of its lower-left corner, size.
  Vec2 uvOffset{0.0f};
  Vec2 uvScale{1.0f};

  // Cell (column, row) of a columns x rows grid, rows counted from the top of the image, shrunk by
  // `inset` (a fraction of the cell) on every side so that linear filtering never reads a
  // neighbouring cell. Reads nothing of the texture, so a lazily loaded atlas stays unread.
  static Sprite Cell(TexturePtr atlas, int columns, int rows, int column, int row, float inset = 0.0f);
};

}  // namespace eng
