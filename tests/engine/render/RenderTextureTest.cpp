/*
 * Draws into offscreen targets on a real GL context, reads the pixels back and compares them with
 * values worked out by hand. It covers plain and material blits, the two-pass blur, the pool of
 * temporary targets, the freeing of GPU objects and saving a frame as PNG. The fixture comes from
 * the shared test kit and skips each test when no context can be made. Pixel coordinates count
 * from the bottom-left corner throughout.
 */
#include <GLES3/gl3.h>

#include <cstdio>
#include <numeric>

#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/RenderTestKit.h"

namespace {

using namespace rendertest;

class RenderTextures : public OffscreenScene {};

// Adds up the red channel only, which is enough as a measure of energy because the blurred image
// is grey. A single white pixel on black gives 1.0.
float Luminance(const eng::Texture& t) {
  float sum = 0.0f;
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x) sum += PixelAt(t, x, y).r;
  return sum;
}

TEST_F(RenderTextures, BlitCopiesScaledToFitAndReadsBackBottomRowFirst) {
  // Quadrants: black bottom-left, red bottom-right, green top-left.
  auto source = MakeTexture(8, 8, [](int x, int y) { return Color(x >= 4 ? 1.0f : 0.0f, y >= 4 ? 1.0f : 0.0f, 0, 1); });
  eng::RenderTexture target(16, 16);
  ASSERT_TRUE(eng::Graphics::Blit(*source, target));
  ASSERT_TRUE(target.IsCreated());
  auto pixels = target.ReadBack();
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->width(), 16);
  EXPECT_LT(MaxChannelDifference(PixelAt(*pixels, 1, 1), Color(0, 0, 0, 1)), 1.0f / 255.0f);
  // The target is twice the source size, so pixel (14, 1) samples around source (7, 0), which is
  // in the red quadrant. The limit of one 8-bit step allows no visible rounding.
  EXPECT_LT(MaxChannelDifference(PixelAt(*pixels, 14, 1), Color(1, 0, 0, 1)), 1.0f / 255.0f);
  EXPECT_LT(MaxChannelDifference(PixelAt(*pixels, 1, 14), Color(0, 1, 0, 1)), 1.0f / 255.0f);
  EXPECT_LT(MaxChannelDifference(PixelAt(*pixels, 14, 14), Color(1, 1, 0, 1)), 1.0f / 255.0f);
}

TEST_F(RenderTextures, BlurSpreadsASinglePointAndKeepsItsEnergy) {
  // One white pixel on black turns the output into a picture of the blur kernel itself.
  auto dot = MakeTexture(32, 32, [](int x, int y) {
    const float v = (x == 16 && y == 16) ? 1.0f : 0.0f;
    return Color(v, v, v, 1.0f);
  });
  eng::RenderTexture blurred(32, 32);
  eng::Material blur("Custom/BlurEffect");
  ASSERT_TRUE(eng::Graphics::Blit(*dot, blurred, blur));
  auto out = blurred.ReadBack();
  ASSERT_TRUE(out);
  const float centre = PixelAt(*out, 16, 16).r;
  EXPECT_LT(centre, 0.2f);  // the peak has spread out
  EXPECT_GT(PixelAt(*out, 18, 16).r, 0.0f);
  EXPECT_GT(PixelAt(*out, 16, 14).r, 0.0f);  // both passes ran
  // A diagonal neighbour is lit only when the horizontal and vertical passes are chained. Two
  // separate passes over the source would leave a bare cross.
  EXPECT_GT(PixelAt(*out, 18, 18).r, 0.0f);
  EXPECT_NEAR(PixelAt(*out, 18, 16).r, PixelAt(*out, 14, 16).r, 1.5f / 255.0f);  // symmetric
  // Pixel 28 lies 12 pixels from the dot, beyond the reach of the kernel at this size.
  EXPECT_EQ(PixelAt(*out, 28, 16).r, 0.0f);                                      // the kernel is finite
  EXPECT_NEAR(Luminance(*out), 1.0f, 0.1f);  // nothing gained or lost beyond rounding

  // A wider spread moves energy further out.
  blur.SetFloat("_BlurSize", 2.0f);
  eng::RenderTexture wider(32, 32);
  ASSERT_TRUE(eng::Graphics::Blit(*dot, wider, blur));
  auto wide = wider.ReadBack();
  // Pixel 22 is 6 pixels from the dot, where the wider blur must leave more light than the first
  // one did.
  EXPECT_GT(PixelAt(*wide, 22, 16).r, PixelAt(*out, 22, 16).r);
}

TEST_F(RenderTextures, RepeatedBlurBetweenTwoTargetsLikeTheBlurEffectComponent) {
  auto source = MakeTexture(64, 64, [](int x, int) { return x < 32 ? Color(1.0f) : Color(0, 0, 0, 1); });
  auto dest = std::make_shared<eng::RenderTexture>(256, 256, 32);
  // The source edge at x = 32 of 64 lands at x = 128 of 256 once scaled up by four.
  ASSERT_TRUE(eng::Graphics::Blit(*source, *dest));
  eng::Material m("Custom/BlurEffect");
  auto tmp = eng::RenderTexture::GetTemporary(512, 512);
  // Each round blurs into the larger temporary and back again, so after three rounds, or six
  // blits, the result is in dest and the temporary can be released.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(eng::Graphics::Blit(*dest, *tmp, m));
    ASSERT_TRUE(eng::Graphics::Blit(*tmp, *dest, m));
  }
  eng::RenderTexture::ReleaseTemporary(tmp);
  auto out = dest->ReadBack();
  ASSERT_TRUE(out);
  // The hard edge at x = 128 has become a ramp; far from it the halves keep their values.
  EXPECT_GT(PixelAt(*out, 126, 100).r, 0.55f);
  EXPECT_LT(PixelAt(*out, 126, 100).r, 0.97f);
  EXPECT_GT(PixelAt(*out, 40, 100).r, 0.99f);
  EXPECT_LT(PixelAt(*out, 200, 100).r, 0.01f);

  // The blurred target draws as a material texture.
  auto* quad = AddQuad("blurred", {0, 0, 0}, {2, 2, 1});
  quad->material().color = Color(1.0f);
  quad->material().mainTexture = dest;
  auto frame = DrawFrame();
  ASSERT_TRUE(frame);
  // The quad fills the 64-pixel frame, so pixel 5 shows the target near x = 22, in the white half,
  // and pixel 60 shows it near x = 242, in the black half.
  EXPECT_GT(PixelAt(*frame, 5, 32).r, 0.99f);
  EXPECT_LT(PixelAt(*frame, 60, 32).r, 0.01f);
}

TEST_F(RenderTextures, TemporariesAreReusedOnceReleased) {
  auto a = eng::RenderTexture::GetTemporary(64, 32);
  auto b = eng::RenderTexture::GetTemporary(64, 32);
  // Both are in use at the same time, so the pool must not hand out one target twice.
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->IsCreated());
  eng::RenderTexture::ReleaseTemporary(a);
  auto c = eng::RenderTexture::GetTemporary(64, 32);
  EXPECT_EQ(c, a);
  // Nothing of this size was released, so a target of another size must not be passed off as a
  // match.
  auto d = eng::RenderTexture::GetTemporary(32, 32);
  EXPECT_NE(d, a);
  EXPECT_EQ(d->width(), 32);
}

TEST_F(RenderTextures, BlitIntoItselfGoesThroughATemporary) {
  auto source = MakeTexture(8, 8, [](int x, int) { return x < 4 ? Color(1.0f) : Color(0, 0, 0, 1); });
  eng::RenderTexture target(8, 8);
  ASSERT_TRUE(eng::Graphics::Blit(*source, target));
  eng::Material tint("Sprite");
  tint.color = {1.0f, 0.5f, 0.0f, 1.0f};
  // GL leaves the result undefined when a texture is sampled while it is also being drawn into, so
  // source and target must not be the same object during the draw.
  ASSERT_TRUE(eng::Graphics::Blit(target, target, tint));
  auto out = target.ReadBack();
  // Pixel (1, 1) is in the white half, so white times the tint gives the tint itself.
  EXPECT_LT(MaxChannelDifference(PixelAt(*out, 1, 1), Color(1.0f, 0.5f, 0.0f, 1.0f)), 2.0f / 255.0f);
}

TEST_F(RenderTextures, DestroyedTexturesAndTargetsFreeTheirGpuObjects) {
  auto texture = MakeTexture(4, 4, [](int, int) { return Color(1.0f); });
  auto* q = AddQuad("q", {0, 0, 0}, {1, 1, 1});
  q->material().mainTexture = texture;
  ASSERT_TRUE(DrawFrame());
  // Read after a frame has been drawn, because by then the texture has been uploaded and has a GL
  // name.
  const GLuint textureName = texture->gpuHandle;
  ASSERT_NE(textureName, 0u);
  EXPECT_TRUE(glIsTexture(textureName));
  auto target = std::make_shared<eng::RenderTexture>(8, 8);
  ASSERT_TRUE(target->Create());
  const GLuint framebuffer = target->framebuffer();
  EXPECT_TRUE(glIsFramebuffer(framebuffer));

  // The material shares ownership of the texture, so its reference and the local one must both go
  // before the texture is destroyed.
  q->material().mainTexture.reset();
  texture.reset();
  target.reset();
  ASSERT_TRUE(DrawFrame());  // handed-back names are deleted at the start of a frame
  EXPECT_FALSE(glIsTexture(textureName));
  EXPECT_FALSE(glIsFramebuffer(framebuffer));
}

TEST_F(RenderTextures, ReleasedTargetIsMadeAgainOnDemand) {
  eng::RenderTexture target(8, 8);
  ASSERT_TRUE(target.Create());
  target.Release();
  EXPECT_FALSE(target.IsCreated());
  // Reading back does not create the target again, it returns null. Clearing does create it, as
  // the next call shows.
  EXPECT_EQ(target.ReadBack(), nullptr);
  EXPECT_TRUE(eng::Graphics::Clear(target, {0, 1, 0, 1}));
  auto out = target.ReadBack();
  ASSERT_TRUE(out);
  EXPECT_GT(PixelAt(*out, 3, 3).g, 0.99f);
}

TEST_F(RenderTextures, ScreenshotWritesThePngOfTheCurrentFrame) {
  // The view is 2 x 2 units, so a 1 x 2 quad centred at x = -0.5 covers exactly the left half.
  AddQuad("left", {-0.5f, 0, 0}, {1, 2, 1})->material().color = {1, 0, 0, 1};
  AddSprite("ghost", {0.5f, 0.5f, 0}, {1, 1, 1, 0.5f});
  const std::string path = ::testing::TempDir() + "render_screenshot.png";
  // Removes any file left by an earlier run, which could otherwise be loaded in place of a new
  // one.
  std::remove(path.c_str());
  ASSERT_TRUE(eng::SaveScreenshot(*render, path));
  auto png = eng::Texture::LoadPng(path, engine.log());
  ASSERT_EQ(png->width(), kSize);
  ASSERT_EQ(png->height(), kSize);
  // Loaded bottom row first again: left half red, top right half-grey, and opaque everywhere.
  EXPECT_LT(MaxChannelDifference(PixelAt(*png, 10, 5), Color(1, 0, 0, 1), true), 1.0f / 255.0f);
  // White at half alpha over the black background gives 0.5 grey. Alpha is compared too, because
  // the file must be opaque even where a translucent sprite was drawn.
  EXPECT_LT(MaxChannelDifference(PixelAt(*png, 48, 48), Color(0.5f, 0.5f, 0.5f, 1), true), 2.0f / 255.0f);
  EXPECT_LT(MaxChannelDifference(PixelAt(*png, 48, 16), Color(0, 0, 0, 1), true), 1.0f / 255.0f);
  std::remove(path.c_str());
}

TEST_F(RenderTextures, ScreenshotToAnUnwritablePathFailsWithAWarning) {
  EXPECT_FALSE(eng::SaveScreenshot(*render, "/nonexistent-dir/shot.png"));
  bool warned = false;
  // Searches every log line for the warning level, so the check does not depend on the wording.
  for (const auto& line : engine.log().Lines()) warned = warned || line.level == eng::LogLevel::Warning;
  EXPECT_TRUE(warned);
}

}  // namespace
