/*
 * Checks drawing and texture code with no window: PNG files, pixel buffer sizes, blits without a
 * device, and screenshots of overlay quads. For the screenshots, SetUpSmallScreen builds an engine
 * with a render system and an overlay system. Engine::Frame then has the overlay fill the quad
 * list, SaveScreenshot writes a PNG, and LoadPng reads it back for single pixels to be compared.
 * The overlay's state must be set before Frame, and the frame run before the screenshot. Where no
 * GL context can be made, the screenshot tests are skipped.
 */
#include <cstdio>
#include <fstream>

#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Screenshot.h"
#include "engine/render/TexturePng.h"
#include "tests/engine/render/RenderTestKit.h"

namespace {

using namespace rendertest;

TEST(TexturePng, MissingOrDamagedFileGivesAWhitePixelAndOneWarning) {
  eng::Log log;
  log.SetEcho(false);
  const std::string damaged = ::testing::TempDir() + "damaged.png";
  std::ofstream(damaged) << "\x89PNG not really";
  for (const std::string& path : {std::string("/nonexistent/file.png"), damaged}) {
    // The log is shared by both paths, so the check is on how far it grew, not on its total.
    const size_t before = log.Lines().size();
    auto t = eng::Texture::LoadPng(path, log);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 1);
    EXPECT_EQ(t->pixels(), (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(t->name(), path);
    ASSERT_EQ(log.Lines().size(), before + 1);
    EXPECT_EQ(log.Lines().back().level, eng::LogLevel::Warning);
  }
  std::remove(damaged.c_str());
}

TEST(TexturePng, SavedPngLoadsBackWithTheSameRowsAndPixels) {
  eng::Log log;
  log.SetEcho(false);
  // Green is 0 in row 0 and 1 in row 1, so flipped rows would show. Alpha runs 1, 0.75, 0.5, so a
  // save that dropped or multiplied in alpha would show too.
  auto t =
      MakeTexture(3, 2, [](int x, int y) { return Color(x / 2.0f, static_cast<float>(y), 0.25f, 1.0f - x * 0.25f); });
  const std::string path = ::testing::TempDir() + "roundtrip.png";
  ASSERT_TRUE(eng::SavePng(*t, path, log));
  auto back = eng::Texture::LoadPng(path, log);
  EXPECT_EQ(back->width(), 3);
  EXPECT_EQ(back->height(), 2);
  EXPECT_EQ(back->pixels(), t->pixels());
  std::remove(path.c_str());
}

TEST(TextureSize, PixelBuffersOfTheWrongLengthAreFittedToTheSize) {
  // A 2 x 2 texture holds 2 * 2 * 4 = 16 bytes: the 3 given here are padded, the 100 given below
  // are cut.
  auto t = eng::Texture::FromPixels(2, 2, {1, 2, 3}, "short");
  EXPECT_EQ(t->pixels().size(), 16u);
  const uint32_t v = t->version();
  t->SetPixels(std::vector<uint8_t>(100, 7));
  EXPECT_EQ(t->pixels().size(), 16u);
  EXPECT_GT(t->version(), v);
  // Sizes below 1 are raised to 1, so a texture has at least one pixel.
  auto empty = eng::Texture::FromPixels(0, -3, {}, "degenerate");
  EXPECT_EQ(empty->width(), 1);
  EXPECT_EQ(empty->height(), 1);
}

TEST(HeadlessBlit, WithoutADeviceTheTargetShowsItsSource) {
  auto source = eng::Texture::FromPixels(2, 2, {}, "source");
  auto target = std::make_shared<eng::RenderTexture>(256, 256);
  eng::Material blur("Custom/BlurEffect");
  EXPECT_FALSE(eng::Graphics::Blit(*source, *target, blur));
  EXPECT_FALSE(target->IsCreated());
  EXPECT_EQ(target->standIn().get(), source.get());
  // Through a chain of targets, as the blur component does, the plain source is what remains.
  auto tmp = eng::RenderTexture::GetTemporary(512, 512);
  EXPECT_FALSE(eng::Graphics::Blit(*target, *tmp, blur));
  EXPECT_FALSE(eng::Graphics::Blit(*tmp, *target, blur));
  eng::RenderTexture::ReleaseTemporary(tmp);
  EXPECT_EQ(target->standIn().get(), source.get());
  EXPECT_TRUE(target->pixels().empty());
  EXPECT_EQ(target->ReadBack(), nullptr);
}

struct GlyphOverlay : eng::EngineSystem, eng::OverlaySource {
  void CollectOverlay(std::vector<eng::OverlayQuad>& out) override {
    eng::OverlayQuad q;
    // The quad holds a bare pointer; the atlas member keeps the texture alive after this call
    // returns.
    q.texture = atlas.get();
    q.corners[0] = {0, 0};
    q.corners[1] = {32, 0};
    q.corners[2] = {32, 64};
    q.corners[3] = {0, 64};
    q.uv[0] = {0, 0};
    q.uv[1] = {1, 0};
    q.uv[2] = {1, 1};
    q.uv[3] = {0, 1};
    q.color = {1, 1, 0, 1};
    q.alphaOnly = true;
    out.push_back(q);
    q.alphaOnly = false;  // the same atlas as a plain image: its own colour (red) times the tint
    // The list already holds a copy of the first quad, so q can be changed and pushed again. Moved
    // by 32, it covers x 32 to 64, and the two fill the screen without overlapping.
    for (auto& c : q.corners) c.x += 32;
    out.push_back(q);
  }
  // Red, half coverage.
  std::shared_ptr<eng::Texture> atlas = MakeTexture(2, 2, [](int, int) { return Color(1, 0, 0, 0.5f); });
};

// A 64 x 64 screen with no window, a blue background and `overlay` drawn over it.
eng::RenderSystem* SetUpSmallScreen(eng::Engine& engine, std::unique_ptr<eng::EngineSystem> overlay) {
  engine.log().SetEcho(false);
  engine.device().screenWidth = 64;
  engine.device().screenHeight = 64;
  auto* render = engine.AddSystem(std::make_unique<eng::RenderSystem>(engine, eng::RenderTarget::Null));
  // The engine takes over the overlay here. The render pointer returned below is borrowed too, and
  // is valid as long as the engine lives.
  engine.AddSystem(std::move(overlay));
  eng::GameObject* cam = engine.scene().CreateObject("Main Camera");
  cam->transform().setPosition({0, 0, -10});
  auto* camera = cam->AddComponent<eng::Camera>();
  camera->orthographicSize = 1.0f;
  camera->backgroundColor = {0, 0, 1, 1};
  return render;
}

TEST(HeadlessScreenshot, NullSystemSwitchesToOffscreenAndDrawsTheOverlayOverTheWorld) {
  eng::Engine engine;
  auto* render = SetUpSmallScreen(engine, std::make_unique<GlyphOverlay>());
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(render->lastFrameStats().overlayQuads, 2);

  const std::string path = ::testing::TempDir() + "headless_shot.png";
  // A failed save is accepted for one reason, the missing GL context, which the log has to name.
  if (!eng::SaveScreenshot(*render, path)) {
    EXPECT_TRUE(engine.log().Contains("Screenshot: not saved to " + path + " (no GL context)"));
    GTEST_SKIP() << "no GL context could be created (SDL_VIDEODRIVER=offscreen needs EGL)";
  }
  EXPECT_EQ(render->target(), eng::RenderTarget::Offscreen);
  auto png = eng::Texture::LoadPng(path, engine.log());
  ASSERT_EQ(png->width(), 64);
  // Glyph mode: the tint's colour at the atlas's coverage, over the blue background.
  EXPECT_LT(MaxChannelDifference(PixelAt(*png, 16, 32), Color(0.5f, 0.5f, 0.5f, 1)), 2.0f / 255.0f);
  // Image mode: atlas colour times tint (red) at half alpha.
  EXPECT_LT(MaxChannelDifference(PixelAt(*png, 48, 32), Color(0.5f, 0.0f, 0.5f, 1)), 2.0f / 255.0f);
  std::remove(path.c_str());
}

// Columns 8 px wide, as many as asked for this frame.
struct ColumnOverlay : eng::EngineSystem, eng::OverlaySource {
  void CollectOverlay(std::vector<eng::OverlayQuad>& out) override {
    for (int i = 0; i < columns; ++i) {
      // The texture coordinates are not set: the texture is a single white texel, so the quad's
      // colour comes out unchanged.
      eng::OverlayQuad q;
      q.texture = white.get();
      // Column i spans 8i to 8i + 8, so eight columns fill the 64 pixels: the last runs from 56 to
      // 64.
      const float x0 = i * 8.0f, x1 = x0 + 8.0f;
      q.corners[0] = {x0, 0};
      q.corners[1] = {x1, 0};
      q.corners[2] = {x1, 64};
      q.corners[3] = {x0, 64};
      q.color = {1, 0, 0, 1};
      out.push_back(q);
    }
  }
  int columns = 0;
  std::shared_ptr<eng::Texture> white = MakeTexture(1, 1, [](int, int) { return Color(1, 1, 1, 1); });
};

TEST(HeadlessScreenshot, FramesWithMoreOrFewerQuadsThanBeforeShowExactlyTheirOwn) {
  eng::Engine engine;
  auto columns = std::make_unique<ColumnOverlay>();
  // Taken before the move below, which empties the unique_ptr; the engine owns the overlay from
  // then on, and the test still reaches it to change the count.
  ColumnOverlay* overlay = columns.get();
  auto* render = SetUpSmallScreen(engine, std::move(columns));
  const std::string path = ::testing::TempDir() + "columns_shot.png";
  // Growing past what was ever drawn, shrinking, and back, over more frames than buffers are kept.
  for (const int columns : {2, 8, 1, 5, 3, 8, 0, 6, 1}) {
    overlay->columns = columns;
    engine.Frame(1.0f / 60.0f);
    if (!eng::SaveScreenshot(*render, path)) {
      ASSERT_TRUE(engine.log().Contains("Screenshot: not saved to " + path + " (no GL context)"));
      GTEST_SKIP() << "no GL context could be created (SDL_VIDEODRIVER=offscreen needs EGL)";
    }
    auto png = eng::Texture::LoadPng(path, engine.log());
    ASSERT_EQ(png->width(), 64);
    for (int c = 0; c < 8; ++c) {
      // With 3 columns after 5, columns 0 to 2 must be red and 3 to 7 blue. A quad left over from
      // the earlier frame would show red at column 3 or 4.
      const Color want = c < columns ? Color(1, 0, 0, 1) : Color(0, 0, 1, 1);
      // x = 8c + 4 is the middle of the column, away from the edges shared with its neighbours.
      EXPECT_LT(MaxChannelDifference(PixelAt(*png, c * 8 + 4, 32), want), 2.0f / 255.0f)
          << columns << " columns, column " << c;
    }
  }
  std::remove(path.c_str());
}

}  // namespace
