// Golden-image checks of the world and sprite drawing against a CPU reference of the same scene.
// The screen and the textures are sized so that every pixel centre samples a texel centre
// exactly; linear filtering then returns the texel itself and the reference needs no filtering.
#include <cmath>

#include "tests/engine/render/RenderTestKit.h"

namespace {

using namespace rendertest;

// Quantised as the vertex colours are (one byte a channel).
Color Bytes(const Color& c) {
  return {std::round(c.r * 255.0f) / 255.0f, std::round(c.g * 255.0f) / 255.0f, std::round(c.b * 255.0f) / 255.0f,
          std::round(c.a * 255.0f) / 255.0f};
}

Color Mix(const Color& a, const Color& b, float t) { return a + (b - a) * t; }

// The world shader on the CPU: gradient (bottom _Color2, top _Color) tints the texture where the
// mask is white, the texture shows as it is where the mask is black; then blended over `under`.
Color WorldReference(const Color& texel, float mask, const Color& top, const Color& bottom, float v,
                     const Color& under) {
  const Color tint = Mix(Bytes(bottom), Bytes(top), v);
  Color out{texel.r * (1.0f + (tint.r - 1.0f) * mask), texel.g * (1.0f + (tint.g - 1.0f) * mask),
            texel.b * (1.0f + (tint.b - 1.0f) * mask), texel.a * tint.a};
  return Mix(under, out, out.a);
}

class WorldShaderImage : public OffscreenScene {};

TEST_F(WorldShaderImage, TexturedMaskedGradientQuadMatchesTheCpuReference) {
  // Texture: light with darker diagonal stripes; mask: a white disc on black, so inside the disc
  // the gradient tints and outside the stripes show untinted.
  auto texture = MakeTexture(kSize, kSize, [](int x, int y) {
    const float shade = ((x + y) / 8) % 2 ? 0.6f : 1.0f;
    return Color(shade, shade, shade, 1.0f);
  });
  auto mask = MakeTexture(kSize, kSize, [](int x, int y) {
    const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
    const float m = dx * dx + dy * dy < 20.0f * 20.0f ? 1.0f : (x < 8 ? 0.5f : 0.0f);
    return Color(m, m, m, 1.0f);
  });
  const Color top{0.9f, 0.3f, 0.1f, 1.0f}, bottom{0.1f, 0.4f, 0.8f, 1.0f};
  auto* quad = AddQuad("panel", {0, 0, 0}, {2, 2, 1});
  quad->material().color = top;
  quad->material().SetColor("_Color2", bottom);
  quad->material().mainTexture = texture;
  quad->material().SetTexture("_MaskTex", mask);

  auto frame = DrawFrame();
  ASSERT_TRUE(frame);
  float worst = 0.0f;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float v = (static_cast<float>(y) + 0.5f) / kSize;
      const Color expected =
          WorldReference(PixelAt(*texture, x, y), PixelAt(*mask, x, y).r, top, bottom, v, camera->backgroundColor);
      worst = std::max(worst, MaxChannelDifference(PixelAt(*frame, x, y), expected));
    }
  EXPECT_LT(worst, 3.0f / 255.0f);
  // The mask is visible: inside the disc a light texel is tinted, outside it stays white.
  EXPECT_LT(PixelAt(*frame, 32, 32).b, 0.7f);
  EXPECT_GT(PixelAt(*frame, 60, 2).b, 0.55f);
}

TEST_F(WorldShaderImage, TextureOffsetAndScaleTileWithRepeatWrapping) {
  constexpr int kTile = kSize / 2;
  auto texture = MakeTexture(kTile, kTile, [](int x, int y) {
    return Color(static_cast<float>(x) / (kTile - 1), static_cast<float>(y) / (kTile - 1), 0.5f, 1.0f);
  });
  auto* quad = AddQuad("tiled", {0, 0, 0}, {2, 2, 1});
  quad->material().color = Color(1.0f);
  quad->material().mainTexture = texture;
  quad->material().mainTextureScale = {2.0f, 2.0f};     // two tiles across and up
  quad->material().mainTextureOffset = {0.5f, -0.25f};  // shifted by 16 and -8 texels

  auto frame = DrawFrame();
  ASSERT_TRUE(frame);
  float worst = 0.0f;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int tx = (x + kTile / 2) % kTile, ty = (y - kTile / 4 + kTile) % kTile;
      worst = std::max(worst, MaxChannelDifference(PixelAt(*frame, x, y), PixelAt(*texture, tx, ty)));
    }
  EXPECT_LT(worst, 3.0f / 255.0f);
}

TEST_F(WorldShaderImage, GradientPanelWithoutTexturesRunsFromSecondColourToMainColour) {
  auto* quad = AddQuad("gradient", {0, 0.5f, 0}, {1, 1, 1});  // covers x 16..47, y 32..63
  quad->material().color = {1, 1, 0, 1};
  quad->material().SetColor("_Color2", {0, 0, 1, 1});
  auto* plain = AddQuad("plain", {0, -0.5f, 0}, {1, 1, 1});  // no _Color2: main colour alone
  plain->material().color = {0, 1, 0, 1};

  auto frame = DrawFrame();
  ASSERT_TRUE(frame);
  for (int y = 32; y < 64; ++y) {
    const float v = (static_cast<float>(y - 32) + 0.5f) / 32.0f;
    EXPECT_LT(MaxChannelDifference(PixelAt(*frame, 30, y), Color(v, v, 1.0f - v, 1.0f)), 3.0f / 255.0f) << y;
  }
  EXPECT_LT(MaxChannelDifference(PixelAt(*frame, 30, 2), Color(0, 1, 0, 1)), 1.0f / 255.0f);
  EXPECT_LT(MaxChannelDifference(PixelAt(*frame, 30, 31), Color(0, 1, 0, 1)), 1.0f / 255.0f);
  // Outside both panels the camera's background shows.
  EXPECT_LT(MaxChannelDifference(PixelAt(*frame, 4, 40), camera->backgroundColor), 1.0f / 255.0f);
  EXPECT_LT(MaxChannelDifference(PixelAt(*frame, 60, 10), camera->backgroundColor), 1.0f / 255.0f);
}

TEST_F(WorldShaderImage, NearerQuadWinsWhateverTheCreationOrder) {
  AddQuad("near", {0, 0, 1.0f}, {1, 1, 1})->material().color = {1, 0, 0, 1};
  AddQuad("far", {0.25f, 0, 2.0f}, {1, 1, 1})->material().color = {0, 0, 1, 1};
  camera->backgroundColor = {0.2f, 0.2f, 0.2f, 1.0f};
  auto frame = DrawFrame();
  ASSERT_TRUE(frame);
  EXPECT_LT(MaxChannelDifference(PixelAt(*frame, 32, 32), Color(1, 0, 0, 1)), 1.0f / 255.0f);  // overlap: near
  EXPECT_LT(MaxChannelDifference(PixelAt(*frame, 52, 32), Color(0, 0, 1, 1)), 1.0f / 255.0f);  // far only
  EXPECT_LT(MaxChannelDifference(PixelAt(*frame, 4, 4), Color(0.2f, 0.2f, 0.2f, 1)), 1.0f / 255.0f);
}

TEST_F(WorldShaderImage, SpritesBlendByAlphaAndFollowSortingOrderAtEqualDepth) {
  camera->backgroundColor = {0, 0, 0, 1};
  auto* half = AddSprite("half", {-0.5f, 0.5f, 0}, {1, 1, 1, 0.5f});  // over black: 50 % grey
  (void)half;
  // Same depth, drawn in sorting order: the higher order ends on top although it was made first.
  auto* top = AddSprite("top", {0.5f, -0.5f, 0}, {1, 0, 0, 1});
  top->sortingOrder = 5;
  auto* under = AddSprite("under", {0.5f, -0.5f, 0}, {0, 1, 0, 1});
  under->sortingOrder = 1;
  // A translucent sprite texture: alpha from the texture times the colour's alpha.
  auto glass = MakeTexture(4, 4, [](int, int) { return Color(0, 0, 1, 0.5f); });
  auto* tinted = AddSprite("glass", {-0.5f, -0.5f, -1.0f}, {1, 1, 1, 1});
  tinted->setSprite(glass);
  AddSprite("redUnderGlass", {-0.5f, -0.5f, 0.0f}, {1, 0, 0, 1});

  auto frame = DrawFrame();
  ASSERT_TRUE(frame);
  EXPECT_LT(MaxChannelDifference(PixelAt(*frame, 16, 48), Color(0.5f, 0.5f, 0.5f, 1)), 2.0f / 255.0f);
  EXPECT_LT(MaxChannelDifference(PixelAt(*frame, 48, 16), Color(1, 0, 0, 1)), 1.0f / 255.0f);
  EXPECT_LT(MaxChannelDifference(PixelAt(*frame, 16, 16), Color(0.5f, 0, 0.5f, 1)), 2.0f / 255.0f);
}

TEST_F(WorldShaderImage, RotatedQuadCoversItsDiamondOnly) {
  auto* q = AddQuad("diamond", {0, 0, 0}, {1, 1, 1});
  q->material().color = {1, 1, 1, 1};
  q->transform().setLocalEulerAngles({0, 0, 45});
  auto frame = DrawFrame();
  ASSERT_TRUE(frame);
  // Half-diagonal 0.707 units = 22.6 px from the centre along the axes; the corners of the
  // unrotated square (16 px in x and y) lie outside the diamond.
  EXPECT_GT(PixelAt(*frame, 32 + 20, 32).r, 0.99f);
  EXPECT_GT(PixelAt(*frame, 32, 32 - 20).r, 0.99f);
  EXPECT_LT(PixelAt(*frame, 32 + 15, 32 + 15).r, 0.01f);
  EXPECT_LT(PixelAt(*frame, 32 - 15, 32 - 15).r, 0.01f);
}

TEST_F(WorldShaderImage, ChangedTexturePixelsAreUploadedAgain) {
  auto texture = MakeTexture(2, 2, [](int, int) { return Color(1, 0, 0, 1); });
  auto* q = AddQuad("q", {0, 0, 0}, {2, 2, 1});
  q->material().color = Color(1.0f);
  q->material().mainTexture = texture;
  auto first = DrawFrame();
  ASSERT_TRUE(first);
  EXPECT_GT(PixelAt(*first, 32, 32).r, 0.99f);
  texture->SetPixels(std::vector<uint8_t>(16, 0));
  auto second = DrawFrame();
  ASSERT_TRUE(second);
  // Black and fully transparent now: the background shows.
  EXPECT_LT(PixelAt(*second, 32, 32).r, 0.01f);
}

}  // namespace
