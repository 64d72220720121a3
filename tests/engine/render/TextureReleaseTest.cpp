// [Render][Texture] Once a PNG texture is on the GPU its CPU pixels are dropped; pixels() reads the
// file again, so readers still see the file's pixels. Textures made from pixels keep theirs; a
// white-with-alpha source keeps only its alpha on the GPU and still draws and reads as white.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/TexturePng.h"
#include "tests/engine/render/RenderTestKit.h"

namespace {

using namespace rendertest;

class TextureRelease : public OffscreenScene {
 protected:
  ~TextureRelease() override { std::remove(path_.c_str()); }
  // 8 x 8: opaque red on the left half, translucent blue on the right.
  std::shared_ptr<eng::Texture> Source() {
    return MakeTexture(8, 8, [](int x, int) { return x < 4 ? Color(1, 0, 0, 1) : Color(0, 0, 1, 0.5f); });
  }
  // Draws `texture` full screen and checks the frame shows the source's left half.
  void DrawAndCheck(const std::shared_ptr<eng::Texture>& texture) {
    if (!sprite_) {
      sprite_ = AddSprite("shown", {0, 0, 0}, Color(1, 1, 1, 1));
      sprite_->size = {2.0f, 2.0f};
    }
    sprite_->setSprite(texture);
    const auto frame = DrawFrame();
    ASSERT_TRUE(frame);
    EXPECT_NE(texture->gpuHandle, 0u);
    EXPECT_LT(MaxChannelDifference(PixelAt(*frame, 16, 32), Color(1, 0, 0, 1)), 2.0f / 255.0f);
  }
  // One file per test: ctest runs them side by side.
  const std::string path_ = ::testing::TempDir() + "hoplark_release_" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
  eng::SpriteRenderer* sprite_ = nullptr;
};

TEST_F(TextureRelease, AnUploadedPngDropsItsPixelsAndReadsTheFileWhenAsked) {
  const auto source = Source();
  ASSERT_TRUE(eng::SavePng(*source, path_, engine.log()));
  auto texture = eng::Texture::LoadPng(path_, engine.log());
  DrawAndCheck(texture);
  EXPECT_TRUE(texture->pixelsReleased());
  EXPECT_FALSE(texture->opaque());  // known from before the drop, no read needed
  EXPECT_TRUE(texture->pixelsReleased());
  EXPECT_EQ(texture->width(), 8);
  EXPECT_EQ(texture->height(), 8);
  const uint32_t version = texture->version();
  EXPECT_EQ(texture->pixels(), source->pixels());
  EXPECT_FALSE(texture->pixelsReleased());
  EXPECT_EQ(texture->version(), version) << "reading again is not a change: no new upload";
  DrawAndCheck(texture);
  EXPECT_EQ(texture->pixels(), source->pixels());
}

TEST_F(TextureRelease, PixelsMadeInMemoryAreKept) {
  const auto source = Source();
  ASSERT_TRUE(eng::SavePng(*source, path_, engine.log()));
  auto changed = eng::Texture::LoadPng(path_, engine.log());
  std::vector<uint8_t> red = source->pixels();
  for (size_t i = 0; i < red.size(); i += 4) red[i + 3] = 255;  // the file's colours, all opaque
  changed->SetPixels(red);
  const auto made = Source();
  for (const auto& texture : {changed, made}) {
    DrawAndCheck(texture);
    EXPECT_FALSE(texture->pixelsReleased()) << texture->name();
  }
  EXPECT_EQ(changed->pixels(), red);
  EXPECT_TRUE(changed->opaque());
  EXPECT_EQ(made->pixels(), source->pixels());
}

TEST_F(TextureRelease, AFileGoneAfterTheDropGivesWhiteAtTheSameSize) {
  ASSERT_TRUE(eng::SavePng(*Source(), path_, engine.log()));
  auto texture = eng::Texture::LoadPng(path_, engine.log());
  DrawAndCheck(texture);
  ASSERT_TRUE(texture->pixelsReleased());
  ASSERT_TRUE(eng::SavePng(*MakeTexture(2, 2, [](int, int) { return Color(0, 1, 0, 1); }), path_, engine.log()));
  EXPECT_EQ(texture->pixels(), std::vector<uint8_t>(8 * 8 * 4, 255)) << "a file of another size is not used";
  EXPECT_EQ(texture->width(), 8);
  std::remove(path_.c_str());
  EXPECT_EQ(texture->pixels().size(), 8u * 8u * 4u);
  EXPECT_FALSE(texture->pixelsReleased()) << "white stays; no endless re-reads";
}

TEST_F(TextureRelease, ASourceTextureMakesItsPixelsWhenNeededAndDropsThemOnceUploaded) {
  const auto source = Source();
  std::vector<uint8_t> current = source->pixels();
  int made = 0;
  auto texture = eng::Texture::FromSource(
      8, 8,
      [&] {
        ++made;
        return current;
      },
      "made");
  EXPECT_TRUE(texture->pixelsReleased());
  EXPECT_EQ(texture->width(), 8);
  EXPECT_FALSE(texture->opaque());
  EXPECT_TRUE(texture->pixelsReleased()) << "pixels made only to look at the alpha are not kept";
  DrawAndCheck(texture);
  EXPECT_TRUE(texture->pixelsReleased());
  EXPECT_EQ(made, 2);
  EXPECT_EQ(texture->pixels(), source->pixels());

  const uint32_t version = texture->version();
  for (size_t i = 3; i < current.size(); i += 4) current[i] = 255;
  texture->SourceChanged();
  EXPECT_GT(texture->version(), version);
  EXPECT_TRUE(texture->opaque());
  DrawAndCheck(texture);
  EXPECT_EQ(texture->pixels(), current);

  const std::vector<uint8_t> kept = current;
  texture->SetPixels(kept);
  current.assign(4, 0);  // no longer asked for
  DrawAndCheck(texture);
  EXPECT_FALSE(texture->pixelsReleased());
  EXPECT_EQ(texture->pixels(), kept);
}

TEST_F(TextureRelease, AnAlphaSourceTextureIsWhiteWithItsAlphaOnScreenAndToReaders) {
  // 8 x 8 coverage, bottom row first: full on the left half, a third on the right, a clear top row.
  std::vector<uint8_t> coverage(64);
  for (int i = 0; i < 64; ++i) coverage[static_cast<size_t>(i)] = i >= 56 ? 0 : (i % 8 < 4 ? 255 : 85);
  int made = 0;
  auto texture = eng::Texture::FromAlphaSource(
      8, 8,
      [&] {
        ++made;
        return coverage;
      },
      "coverage");
  ASSERT_TRUE(texture->whiteWithAlpha());
  EXPECT_FALSE(texture->opaque());
  EXPECT_TRUE(texture->pixelsReleased()) << "the alpha alone tells opacity";
  EXPECT_EQ(texture->AlphaPixels(), coverage);
  std::vector<uint8_t> rgba(64 * 4, 255);
  for (size_t i = 0; i < 64; ++i) rgba[i * 4 + 3] = coverage[i];
  const auto plain = eng::Texture::FromPixels(8, 8, rgba, "plain");

  // Drawn as a tinted sprite, blended over the background: the same frame as its RGBA form.
  sprite_ = AddSprite("shown", {0, 0, 0}, Color(0.2f, 0.6f, 1.0f, 1.0f));
  sprite_->size = {2.0f, 2.0f};
  camera->backgroundColor = {0.5f, 0.0f, 0.0f, 1.0f};
  sprite_->setSprite(plain);
  const auto expected = DrawFrame();
  sprite_->setSprite(texture);
  const auto frame = DrawFrame();
  ASSERT_TRUE(expected && frame);
  EXPECT_NE(texture->gpuHandle, 0u);
  EXPECT_EQ(frame->pixels(), expected->pixels());
  EXPECT_LT(MaxChannelDifference(PixelAt(*frame, 16, 16), Color(0.2f, 0.6f, 1.0f, 1.0f)), 2.0f / 255.0f);
  EXPECT_TRUE(texture->pixelsReleased()) << "no RGBA copy is kept once uploaded";

  EXPECT_EQ(texture->pixels(), rgba);  // readers still see white with the alpha
  coverage.assign(64, 255);
  texture->SourceChanged();
  EXPECT_TRUE(texture->opaque());
  texture->SetPixels(plain->pixels());
  EXPECT_FALSE(texture->whiteWithAlpha()) << "pixels set by hand are kept whole";
  const auto again = DrawFrame();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->pixels(), expected->pixels()) << "the same GL texture, now holding RGBA, reads it unchanged";
  std::vector<uint8_t> plainAlpha(64);
  for (size_t i = 0; i < 64; ++i) plainAlpha[i] = rgba[i * 4 + 3];
  EXPECT_EQ(texture->AlphaPixels(), plainAlpha) << "then the alpha comes from those pixels";
}

}  // namespace
