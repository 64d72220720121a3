/*
 * Builds the demo scene in a real engine, draws it offscreen and judges the result by its pixels.
 * The fixture's SetUp renders a few frames and reads the target back into image_, which the tests
 * then only read. Most checks turn world positions into pixels and compare colours or local
 * contrast with wide margins, so small rendering differences do not matter; the last test compares
 * the whole picture with a stored one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/DemoScene.h"
#include "content/ContentPaths.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/render/TexturePng.h"
#include "engine/ui/UiSystem.h"

namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 480;

// The demo scene drawn offscreen at 270x480: 80 pixels per world unit, origin at the centre.
class DemoSceneImage : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.log().SetEcho(false);
    engine_.device().screenWidth = kWidth;
    engine_.device().screenHeight = kHeight;
    engine_.AddSystem(
        std::make_unique<eng::UiSystem>(engine_, content::ContentPaths::Default().Asset("DejaVuSans.ttf")));
    render_ = engine_.AddSystem(std::make_unique<eng::RenderSystem>(engine_, eng::RenderTarget::Null));
    // Skipping here also skips the test body, which could not do without image_. The failed
    // ASSERTs below have the same effect.
    if (!render_->EnableOffscreen(kWidth, kHeight)) GTEST_SKIP() << "no GL context can be created here";
    app::BuildDemoScene(engine_);
    for (int i = 0; i < 3; ++i) engine_.Frame(1.0f / 60.0f);
    ASSERT_NE(render_->offscreenTarget(), nullptr);
    image_ = render_->offscreenTarget()->ReadBack();
    ASSERT_TRUE(image_);
    ASSERT_EQ(image_->width(), kWidth);
    ASSERT_EQ(image_->height(), kHeight);
  }

  // Pixel at (x, y) with y counted from the bottom, channels in [0, 255].
  eng::Color At(int x, int y) const {
    const auto& p = image_->pixels();
    // Four bytes per pixel, row by row from the bottom: At(135, 3) starts at (3 * 270 + 135) * 4 =
    // 3780. There is no range check, so x and y must lie inside the picture.
    const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
    return {p[i], p[i + 1], p[i + 2], p[i + 3]};
  }
  // 135 and 240 are half of kWidth and kHeight and must change with them. World x -0.8 gives 135 -
  // 64 = 71, and world y 1.6 gives 240 + 128 = 368.
  static int PixelX(float worldX) { return static_cast<int>(std::lround(135.0f + worldX * 80.0f)); }
  static int PixelY(float worldY) { return static_cast<int>(std::lround(240.0f + worldY * 80.0f)); }
  // Sum of absolute horizontal steps of the red channel in a square around a world point.
  double Detail(float worldX, float worldY, int half) const {
    // A flat area sums to 0, and each edge adds its height. With half = 40 there are 80 rows of 79
    // steps, since the last column has no right neighbour inside the square; a sum of 4000 is then
    // about 0.63 per step.
    double sum = 0.0;
    const int cx = PixelX(worldX), cy = PixelY(worldY);
    for (int y = cy - half; y < cy + half; ++y)
      for (int x = cx - half; x < cx + half - 1; ++x) sum += std::fabs(At(x + 1, y).r - At(x, y).r);
    return sum;
  }

  eng::Engine engine_{1};
  // Owned by engine_, which received it as a unique_ptr, so it must not be deleted here.
  eng::RenderSystem* render_ = nullptr;
  std::shared_ptr<eng::Texture> image_;
};

TEST_F(DemoSceneImage, GradientPanelRunsFromItsMainColourAtTheTopToColor2AtTheBottom) {
  // kHeight - 4 is the fourth row from the top and 3 the fourth from the bottom, so both samples
  // lie equally far inside the picture.
  const eng::Color top = At(135, kHeight - 4);
  const eng::Color bottom = At(135, 3);
  EXPECT_GT(top.r, top.b + 60.0f);
  EXPECT_GT(bottom.b, bottom.r + 60.0f);
}

TEST_F(DemoSceneImage, TexturesShowTheirDetailAndTheMaskChangesTheLook) {
  // The brick texture has mortar lines: plenty of horizontal detail on both quads.
  EXPECT_GT(Detail(-0.8f, 1.6f, 40), 4000.0);
  double difference = 0.0;
  for (int dy = -40; dy < 40; ++dy)
    for (int dx = -40; dx < 40; ++dx) {
      const eng::Color a = At(PixelX(-0.8f) + dx, PixelY(1.6f) + dy);
      const eng::Color b = At(PixelX(0.8f) + dx, PixelY(1.6f) + dy);
      difference += std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
    }
  // The sum covers three channels over 80 x 80 pixels, so the limit is 20 levels per pixel for
  // red, green and blue together.
  EXPECT_GT(difference / (80.0 * 80.0), 20.0) << "the masked quad should look unlike the unmasked one";
}

TEST_F(DemoSceneImage, BlurSmoothsTheTexture) {
  const double sharp = Detail(0.75f, -0.6f, 30);
  const double blurred = Detail(0.75f, -1.7f, 30);
  // The floor makes sure there is real detail to lose; without it the ratio below could be decided
  // by noise.
  EXPECT_GT(sharp, 1000.0);
  EXPECT_LT(blurred, sharp * 0.6);
}

TEST_F(DemoSceneImage, NearerSpritesBlendOverFartherOnes) {
  const int y = PixelY(-0.6f);
  const eng::Color red = At(PixelX(-1.05f), y);
  const eng::Color redUnderGreen = At(PixelX(-0.7f), y);
  const eng::Color blue = At(PixelX(0.1f), y);
  EXPECT_GT(red.r, red.g + 80.0f);
  EXPECT_GT(redUnderGreen.g, redUnderGreen.b + 60.0f);  // green is nearer and drawn over red
  EXPECT_GT(redUnderGreen.r, red.r * 0.1f);             // but 80% alpha lets some red through
  EXPECT_GT(blue.b, blue.r + 80.0f);
}

TEST_F(DemoSceneImage, EnglishAndRussianTextAreDrawn) {
  auto countBright = [&](int fromTop, int toTop, auto test) {
    int n = 0;
    // The bounds count rows from the top while At counts from the bottom, so they swap: 18 to 42
    // becomes y = 438 up to and including 461.
    for (int y = kHeight - toTop; y < kHeight - fromTop; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (test(At(x, y))) ++n;
      }
    }
    return n;
  };
  const int white = countBright(18, 42, [](const eng::Color& c) { return c.r > 235 && c.g > 235 && c.b > 235; });
  // The upper limit on blue keeps white pixels out of the yellow count.
  const int yellow = countBright(48, 70, [](const eng::Color& c) { return c.r > 235 && c.g > 220 && c.b < 190; });
  EXPECT_GT(white, 150);
  EXPECT_GT(yellow, 150);
}

// The whole picture against the reference image, with a tolerance for driver rounding.
// HOPLARK_UPDATE_GOLDEN=1 rewrites the reference after a deliberate change of the look.
TEST_F(DemoSceneImage, MatchesTheReferenceImage) {
  const std::string golden = std::string(HOPLARK_TEST_DATA_DIR) + "/golden/demo_270x480.png";
  if (std::getenv("HOPLARK_UPDATE_GOLDEN")) {
    // The test carries on after saving, so an update run also proves that the new file can be read
    // back.
    ASSERT_TRUE(eng::SavePng(*image_, golden, engine_.log()));
  }
  // A log of its own, so that a line in it can only come from loading the reference. The check for
  // lines must stay after width(), because until then the file has not been read.
  eng::Log log;
  log.SetEcho(false);
  const auto reference = eng::Texture::LoadPng(golden, log);
  const int referenceWidth = reference->width();  // the file is read here
  ASSERT_TRUE(log.Lines().empty()) << "missing or unreadable reference image " << golden;
  ASSERT_EQ(referenceWidth, kWidth);
  ASSERT_EQ(reference->height(), kHeight);
  const auto& a = image_->pixels();
  const auto& b = reference->pixels();
  double total = 0.0;
  int far = 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    int worst = 0;
    for (size_t c = 0; c < 3; ++c) {
      const int d = std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c]));
      total += d;
      worst = std::max(worst, d);
    }
    // A pixel counts once, by its worst channel; alpha is left out of both measures. The average
    // catches a slight shift of the whole picture, this count a small area that is badly wrong.
    if (worst > 48) ++far;
  }
  const double pixels = static_cast<double>(kWidth * kHeight);
  EXPECT_LT(total / (pixels * 3.0), 2.0);
  // 270 x 480 is 129600 pixels, and 0.002 of that is cut to 259, so at most 258 pixels may be far
  // off.
  EXPECT_LT(far, static_cast<int>(pixels * 0.002));
}

}  // namespace
