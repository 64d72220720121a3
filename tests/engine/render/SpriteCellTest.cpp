// [Render][Sprite] Cells of an atlas: rows counted from the top of the image, inset on every side.
#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace {

using eng::Vec2;

TEST(SpriteCell, CellsOfATwoByTwoAtlasWithAndWithoutInset) {
  auto atlas = eng::Texture::FromPixels(4, 4, std::vector<uint8_t>(64, 255), "atlas");
  struct Case {
    int column, row;
    float inset;
    Vec2 offset, scale;
  };
  const Case cases[] = {
      {0, 0, 0.0f, {0.0f, 0.5f}, {0.5f, 0.5f}},  // top-left of the image is high in v
      {1, 0, 0.0f, {0.5f, 0.5f}, {0.5f, 0.5f}},
      {0, 1, 0.0f, {0.0f, 0.0f}, {0.5f, 0.5f}},
      {1, 1, 0.25f, {0.625f, 0.125f}, {0.25f, 0.25f}},
      {0, 0, 0.9f, {0.25f, 0.75f}, {0.0f, 0.0f}},  // an inset past the middle collapses the cell
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << "," << c.row << " inset " << c.inset);
    const eng::Sprite s = eng::Sprite::Cell(atlas, 2, 2, c.column, c.row, c.inset);
    EXPECT_EQ(s.texture, atlas);
    EXPECT_FLOAT_EQ(s.uvOffset.x, c.offset.x);
    EXPECT_FLOAT_EQ(s.uvOffset.y, c.offset.y);
    EXPECT_FLOAT_EQ(s.uvScale.x, c.scale.x);
    EXPECT_FLOAT_EQ(s.uvScale.y, c.scale.y);
  }
  // A sprite renderer shows the region through its material.
  eng::SpriteRenderer renderer;
  const eng::Sprite cell = eng::Sprite::Cell(atlas, 2, 2, 1, 0);
  renderer.ShowSprite(cell);
  EXPECT_EQ(renderer.sprite(), atlas);
  EXPECT_EQ(renderer.material().mainTextureOffset, cell.uvOffset);
  EXPECT_EQ(renderer.material().mainTextureScale, cell.uvScale);
}

}  // namespace
