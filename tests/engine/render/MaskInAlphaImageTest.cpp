// [Render][QuadBatcher] an opaque main texture carrying its mask in alpha draws exactly what the
// separate main and mask textures drew, for every quad of its batch. A texel a pixel throughout,
// so filtering returns the texels themselves.
#include "tests/engine/render/RenderTestKit.h"

namespace {

using namespace rendertest;

class MaskInAlphaImage : public OffscreenScene {
 protected:
  void SetUp() override {
    OffscreenScene::SetUp();
    if (IsSkipped()) return;
    // Main: opaque, a colour for each half. Mask: tint in the top half only.
    main = MakeTexture(kSize, kSize,
                       [](int x, int) { return x < kSize / 2 ? Color(1, 0.2f, 0.2f, 1) : Color(0.5f, 1, 0.5f, 1); });
    mask = MakeTexture(kSize, kSize, [](int, int y) { return y >= kSize / 2 ? Color(1, 1, 1, 1) : Color(0, 0, 0, 1); });
    panel = AddQuad("panel", {0, 0, 1}, {2, 2, 1});
    panel->material().color = tint;
    panel->material().mainTexture = main;
    panel->material().SetTexture("_MaskTex", mask);
  }
  // The panel's pixel: main colour tinted where the mask is white.
  Color PanelAt(int x, int y) const {
    const Color t = PixelAt(*main, x, y);
    const float m = PixelAt(*mask, x, y).r;
    return {t.r * (1 + (tint.r - 1) * m), t.g * (1 + (tint.g - 1) * m), t.b * (1 + (tint.b - 1) * m), 1};
  }

  const Color tint{1.0f, 0.5f, 0.25f, 1.0f};
  std::shared_ptr<eng::Texture> main, mask;
  eng::QuadRenderer* panel = nullptr;
};

TEST_F(MaskInAlphaImage, TheMaskedPanelAndAnUnmaskedQuadOfItsTextureShareOneBatch) {
  // In front, over the left half: the same main texture without a mask, half transparent.
  auto* plain = AddQuad("plain", {-0.5f, 0, 0}, {1, 2, 1});
  plain->material().color = {1, 1, 1, 0.5f};
  plain->material().mainTexture = main;
  plain->material().mainTextureScale = {0.5f, 1.0f};
  auto frame = DrawFrame();
  ASSERT_TRUE(frame);
  ASSERT_EQ(render->lastFrameStats().drawCalls, 1);
  float worst = 0.0f;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      Color expected = PanelAt(x, y);
      if (x < kSize / 2) expected = expected + (PixelAt(*main, x, y) - expected) * 0.5f;  // its own alpha, not the mask
      expected.a = 1.0f;
      worst = std::max(worst, MaxChannelDifference(PixelAt(*frame, x, y), expected));
    }
  EXPECT_LT(worst, 3.0f / 255.0f);
}

TEST_F(MaskInAlphaImage, AMaskOnlyQuadInTheBatchStillTints) {
  // In front, over the right half: white with the panel's mask and a blue tint, no main texture.
  auto* tinted = AddQuad("tinted", {0.5f, 0, 0}, {1, 2, 1});
  tinted->material().color = {0, 0, 1, 1};
  tinted->material().SetTexture("_MaskTex", mask);
  tinted->material().mainTextureOffset = {0.5f, 0.0f};
  tinted->material().mainTextureScale = {0.5f, 1.0f};
  auto frame = DrawFrame();
  ASSERT_TRUE(frame);
  for (int y : {4, 60}) {
    const Color expected = y >= kSize / 2 ? Color(0, 0, 1, 1) : Color(1, 1, 1, 1);
    EXPECT_LT(MaxChannelDifference(PixelAt(*frame, 48, y), expected), 2.0f / 255.0f) << y;
    EXPECT_LT(MaxChannelDifference(PixelAt(*frame, 16, y), PanelAt(16, y)), 2.0f / 255.0f) << y;
  }
}

TEST_F(MaskInAlphaImage, NewPixelsOfEitherTextureShowInTheNextFrame) {
  ASSERT_TRUE(DrawFrame());
  main->SetPixels(std::vector<uint8_t>(kSize * kSize * 4, 255));  // white
  auto whiter = DrawFrame();
  ASSERT_TRUE(whiter);
  EXPECT_LT(MaxChannelDifference(PixelAt(*whiter, 10, 60), tint), 2.0f / 255.0f);
  EXPECT_LT(MaxChannelDifference(PixelAt(*whiter, 10, 4), Color(1, 1, 1, 1)), 2.0f / 255.0f);
  std::vector<uint8_t> black(kSize * kSize * 4, 0);
  for (size_t i = 3; i < black.size(); i += 4) black[i] = 255;
  mask->SetPixels(black);  // no tint anywhere
  auto untinted = DrawFrame();
  ASSERT_TRUE(untinted);
  EXPECT_LT(MaxChannelDifference(PixelAt(*untinted, 10, 60), Color(1, 1, 1, 1)), 2.0f / 255.0f);
}

}  // namespace
