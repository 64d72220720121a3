// [UI][Overlay] Quads handed to the drawing backend: order, placement, glyph coverage.
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace eng::test {
namespace {

struct QuadBounds {
  Vec2 min{1e9f};
  Vec2 max{-1e9f};
};

QuadBounds BoundsOf(const std::vector<OverlayQuad>& quads, size_t from, size_t to) {
  QuadBounds b;
  for (size_t i = from; i < to; ++i)
    for (const Vec2& c : quads[i].corners) {
      b.min = glm::min(b.min, c);
      b.max = glm::max(b.max, c);
    }
  return b;
}

std::vector<OverlayQuad> Collect(UiFixture& f) {
  f.Frame();
  std::vector<OverlayQuad> quads;
  f.ui->CollectOverlay(quads);
  return quads;
}

TEST(OverlayQuads, ImagesInHierarchyOrderSkippingInactiveAndDisabled) {
  UiFixture f;
  RectTransform* panel = f.AddRect("Panel", nullptr, {0.5f, 0.5f}, {600.0f, 400.0f}, {0.0f, 100.0f});
  panel->gameObject().AddComponent<Image>()->color = {1.0f, 0.0f, 0.0f, 1.0f};
  RectTransform* child = f.AddRect("Child", &panel->gameObject(), {0.0f, 0.0f}, {100.0f, 50.0f}, {0.0f, 0.0f});
  child->gameObject().AddComponent<Image>()->color = {0.0f, 1.0f, 0.0f, 1.0f};
  RectTransform* hidden = f.AddRect("Hidden", nullptr, {0.5f, 0.5f}, {10.0f, 10.0f}, {0.0f, 0.0f});
  hidden->gameObject().AddComponent<Image>();
  hidden->gameObject().SetActive(false);
  RectTransform* off = f.AddRect("Off", nullptr, {0.5f, 0.5f}, {10.0f, 10.0f}, {0.0f, 0.0f});
  off->gameObject().AddComponent<Image>()->setEnabled(false);
  RectTransform* last = f.AddRect("Last", nullptr, {0.5f, 0.5f}, {10.0f, 10.0f}, {0.0f, 0.0f});
  const TexturePtr sprite = Texture::FromPixels(1, 1, {255, 255, 255, 255}, "white");
  last->gameObject().AddComponent<Image>()->sprite = sprite;

  const std::vector<OverlayQuad> quads = Collect(f);
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_EQ(quads[0].color, Color(1.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(quads[1].color, Color(0.0f, 1.0f, 0.0f, 1.0f));
  EXPECT_EQ(quads[0].texture, nullptr);
  EXPECT_EQ(quads[2].texture, sprite.get());
  EXPECT_FALSE(quads[2].alphaOnly);

  // Panel: 600x400 units at 0.5 px per unit, centred 50 px above the screen centre.
  Vec2 min, max;
  f.ui->ScreenRectOf(panel->gameObject(), min, max);
  EXPECT_NEAR(min.x, 270.0f - 150.0f, 1e-3f);
  EXPECT_NEAR(max.y, 480.0f + 50.0f + 100.0f, 1e-3f);
  const Vec2 expected[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(quads[0].corners[i].x, expected[i].x, 1e-3f) << i;
    EXPECT_NEAR(quads[0].corners[i].y, expected[i].y, 1e-3f) << i;
  }
  // The child sits in the panel's bottom-left corner.
  EXPECT_NEAR(quads[1].corners[0].x, min.x, 1e-3f);
  EXPECT_NEAR(quads[1].corners[0].y, min.y, 1e-3f);
  EXPECT_NEAR(quads[1].corners[2].x, min.x + 50.0f, 1e-3f);
}

TEST(OverlayQuads, RotationAndScaleReachTheCorners) {
  UiFixture f(1080, 1920);  // one pixel per canvas unit
  RectTransform* bar = f.AddRect("Bar", nullptr, {0.5f, 0.5f}, {200.0f, 20.0f}, {0.0f, 0.0f});
  bar->gameObject().AddComponent<Image>();
  bar->transform().setLocalEulerAngles({0.0f, 0.0f, 90.0f});
  bar->transform().setLocalScale({2.0f, 1.0f, 1.0f});
  const std::vector<OverlayQuad> quads = Collect(f);
  ASSERT_EQ(quads.size(), 1u);
  const QuadBounds b = BoundsOf(quads, 0, 1);
  EXPECT_NEAR(b.max.x - b.min.x, 20.0f, 1e-3f);  // turned upright, stretched to 400 long
  EXPECT_NEAR(b.max.y - b.min.y, 400.0f, 1e-3f);
  Vec2 min, max;
  f.ui->ScreenRectOf(bar->gameObject(), min, max);
  EXPECT_NEAR(max.y - min.y, 400.0f, 1e-3f);
}

TEST(OverlayQuads, GlyphQuadsSampleCoverageAndFollowAlignment) {
  UiFixture f(1080, 1920);
  RectTransform* rect = f.AddRect("Label", nullptr, {0.5f, 0.5f}, {800.0f, 200.0f}, {0.0f, 0.0f});
  auto* label = rect->gameObject().AddComponent<Text>();
  label->setText("Hi Ё");
  label->color = {0.2f, 0.4f, 0.6f, 0.8f};
  label->alignment = TextAlign::Left;

  std::vector<OverlayQuad> quads = Collect(f);
  ASSERT_EQ(quads.size(), 3u);  // the space draws nothing
  const Texture* atlas = quads[0].texture;
  ASSERT_NE(atlas, nullptr);
  for (const OverlayQuad& q : quads) {
    EXPECT_TRUE(q.alphaOnly);
    EXPECT_EQ(q.texture, atlas);
    EXPECT_EQ(q.color, label->color);
  }
  // The atlas holds real coverage under the first glyph's uv box.
  const auto& px = atlas->pixels();
  int covered = 0;
  const int x0 = static_cast<int>(quads[0].uv[0].x * static_cast<float>(atlas->width()));
  const int x1 = static_cast<int>(quads[0].uv[2].x * static_cast<float>(atlas->width()));
  const int y0 = static_cast<int>(quads[0].uv[0].y * static_cast<float>(atlas->height()));
  const int y1 = static_cast<int>(quads[0].uv[2].y * static_cast<float>(atlas->height()));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      covered +=
          px[(static_cast<size_t>(y) * static_cast<size_t>(atlas->width()) + static_cast<size_t>(x)) * 4 + 3] > 128;
  EXPECT_GT(covered, (x1 - x0) * (y1 - y0) / 4);  // 'H' is mostly ink

  const QuadBounds left = BoundsOf(quads, 0, quads.size());
  EXPECT_NEAR(left.min.x, 540.0f - 400.0f, 8.0f);  // starts at the rectangle's left edge
  EXPECT_GT(left.min.y, 960.0f - 100.0f);          // inside the rectangle vertically
  EXPECT_LT(left.max.y, 960.0f + 100.0f);
  const float inkWidth = left.max.x - left.min.x;

  label->alignment = TextAlign::Right;
  quads.clear();
  f.ui->CollectOverlay(quads);
  EXPECT_NEAR(BoundsOf(quads, 0, quads.size()).max.x, 540.0f + 400.0f, 8.0f);
  label->alignment = TextAlign::Center;
  quads.clear();
  f.ui->CollectOverlay(quads);
  const QuadBounds centred = BoundsOf(quads, 0, quads.size());
  EXPECT_NEAR((centred.min.x + centred.max.x) * 0.5f, 540.0f, 6.0f);
  EXPECT_NEAR(centred.max.x - centred.min.x, inkWidth, 1e-2f);
  EXPECT_NEAR(inkWidth, label->PreferredSize().x, label->fontSize * 0.3f);  // ink close to the advance
}

// Drawn glyphs follow the kerning: the V of "AV" starts further left than A's advance would put it.
TEST(OverlayQuads, AnOutlinedLabelDrawsEveryHaloBeneathItsGlyphsAndFadesWithIt) {
  UiFixture f(1080, 1920);
  RectTransform* rect = f.AddRect("Label", nullptr, {0.5f, 0.5f}, {800.0f, 200.0f}, {0.0f, 0.0f});
  auto* label = rect->gameObject().AddComponent<Text>();
  label->setText("AW");
  label->fontSize = 100.0f;
  const std::vector<OverlayQuad> plain = Collect(f);
  ASSERT_EQ(plain.size(), 2u);

  label->outline = {0.0f, 0.0f, 0.0f, 0.6f};
  label->color.a = 0.5f;
  const std::vector<OverlayQuad> quads = Collect(f);
  ASSERT_EQ(quads.size(), 4u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // Both halos come first, so neither darkens the other glyph; each is its glyph grown on all sides.
    EXPECT_EQ(quads[static_cast<size_t>(i)].color, Color(0.0f, 0.0f, 0.0f, 0.3f));
    EXPECT_TRUE(quads[static_cast<size_t>(i)].alphaOnly);
    EXPECT_EQ(quads[static_cast<size_t>(i) + 2].color, label->color);
    const QuadBounds halo = BoundsOf(quads, static_cast<size_t>(i), static_cast<size_t>(i) + 1);
    const QuadBounds glyph = BoundsOf(quads, static_cast<size_t>(i) + 2, static_cast<size_t>(i) + 3);
    EXPECT_EQ(glyph.min, BoundsOf(plain, static_cast<size_t>(i), static_cast<size_t>(i) + 1).min);
    for (int axis = 0; axis < 2; ++axis) {
      EXPECT_LT(halo.min[axis], glyph.min[axis] - 4.0f);
      EXPECT_GT(halo.max[axis], glyph.max[axis] + 4.0f);
    }
  }
  EXPECT_EQ(quads[0].texture, quads[2].texture);  // one atlas, one batch
}

TEST(OverlayQuads, ASlicedImageKeepsItsCornersUnstretchedAndSkipsEmptySlices) {
  UiFixture f(1080, 1920);  // one pixel per canvas unit
  RectTransform* rect = f.AddRect("Pill", nullptr, {0.5f, 0.5f}, {400.0f, 100.0f}, {0.0f, 0.0f});
  auto* image = rect->gameObject().AddComponent<Image>();
  image->sliceBorder = 80.0f;  // more than half the height: half the height it is, so the ends are round
  const std::vector<OverlayQuad> quads = Collect(f);
  ASSERT_EQ(quads.size(), 6u);  // the middle row has no height
  const QuadBounds all = BoundsOf(quads, 0, quads.size());
  EXPECT_NEAR(all.max.x - all.min.x, 400.0f, 1e-3f);
  EXPECT_NEAR(all.max.y - all.min.y, 100.0f, 1e-3f);
  // Bottom-left corner: 50 x 50 showing the sprite's lower-left quarter; the middle stretches.
  const QuadBounds corner = BoundsOf(quads, 0, 1);
  EXPECT_NEAR(corner.max.x - corner.min.x, 50.0f, 1e-3f);
  EXPECT_NEAR(corner.max.y - corner.min.y, 50.0f, 1e-3f);
  EXPECT_EQ(quads[0].uv[0], Vec2(0.0f, 0.0f));
  EXPECT_EQ(quads[0].uv[2], Vec2(0.25f, 0.25f));
  const QuadBounds middle = BoundsOf(quads, 1, 2);
  EXPECT_NEAR(middle.max.x - middle.min.x, 300.0f, 1e-3f);
  EXPECT_EQ(quads[1].uv[0], Vec2(0.25f, 0.0f));
  EXPECT_EQ(quads[1].uv[2], Vec2(0.75f, 0.25f));
  EXPECT_EQ(quads[5].uv[2], Vec2(1.0f, 1.0f));

  image->sliceBorder = 0.0f;  // unsliced: one quad over the whole sprite
  const std::vector<OverlayQuad> whole = Collect(f);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].uv[2], Vec2(1.0f, 1.0f));
}

TEST(OverlayQuads, KernedGlyphsAreDrawnCloser) {
  UiFixture f(1080, 1920);
  RectTransform* rect = f.AddRect("Label", nullptr, {0.5f, 0.5f}, {800.0f, 200.0f}, {0.0f, 0.0f});
  auto* label = rect->gameObject().AddComponent<Text>();
  label->alignment = TextAlign::Left;
  label->fontSize = 100.0f;
  const auto secondGlyphLeft = [&](const char* text) {
    label->setText(text);
    std::vector<OverlayQuad> quads = Collect(f);
    EXPECT_EQ(quads.size(), 2u) << text;
    return quads.size() == 2 ? quads[1].corners[0].x : 0.0f;
  };
  // Same second letter after "A" (kerned with V) and "X" (not, and nearly as wide): the V moves by
  // the difference of the advances plus the kerning.
  Font font(kFontPath);
  ASSERT_FLOAT_EQ(font.Kerning(font.GlyphIndex('X'), font.GlyphIndex('V')), 0.0f);
  const float kern = font.Kerning(font.GlyphIndex('A'), font.GlyphIndex('V')) * label->fontSize;
  ASSERT_LT(kern, -3.0f);
  const float advances = (font.Advance('A') - font.Advance('X')) * label->fontSize;
  EXPECT_NEAR(secondGlyphLeft("AV") - secondGlyphLeft("XV"), advances + kern, 0.5f);
}

TEST(OverlayQuads, GlyphAtlasTextureIsReusedAcrossFrames) {
  UiFixture f;
  RectTransform* rect = f.AddRect("Score", nullptr, {0.5f, 0.5f}, {400.0f, 100.0f}, {0.0f, 0.0f});
  auto* label = rect->gameObject().AddComponent<Text>();
  label->setText("12");
  std::vector<OverlayQuad> quads = Collect(f);
  ASSERT_FALSE(quads.empty());
  const Texture* atlas = quads[0].texture;
  const uint32_t version = atlas->version();
  quads.clear();
  f.ui->CollectOverlay(quads);
  EXPECT_EQ(quads[0].texture->version(), version);  // nothing new: no upload
  label->setText("21");                             // same glyphs
  quads.clear();
  f.ui->CollectOverlay(quads);
  EXPECT_EQ(quads[0].texture->version(), version);
  label->setText("345");
  quads.clear();
  f.ui->CollectOverlay(quads);
  EXPECT_EQ(quads.size(), 3u);
  EXPECT_GT(quads[0].texture->version(), version);
}

}  // namespace
}  // namespace eng::test
