#include "engine/render/Sprite.h"

#include <algorithm>

namespace eng {

Sprite Sprite::Cell(TexturePtr atlas, int columns, int rows, int column, int row, float inset) {
  Sprite s;
  s.texture = std::move(atlas);
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  const float cw = 1.0f / static_cast<float>(columns);
  const float ch = 1.0f / static_cast<float>(rows);
  const float k = Clamp(inset, 0.0f, 0.5f);
  // Pixels are stored bottom row first, so the image's top row of cells is the highest in v.
  const int fromBottom = rows - 1 - row;
  s.uvOffset = {(static_cast<float>(column) + k) * cw, (static_cast<float>(fromBottom) + k) * ch};
  s.uvScale = {(1.0f - 2.0f * k) * cw, (1.0f - 2.0f * k) * ch};
  return s;
}

}  // namespace eng
