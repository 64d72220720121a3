// [World][Blur] The blur effect: headless it keeps its state and shows the source; on a GPU it
// blurs by repeated passes, reuses its target, and making and dropping blurred objects leaves no
// GPU objects behind. The menu glow of the real scene blurs only while the menu shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/GlObjects.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "game/world/BlurEffect.h"
#include "tests/engine/render/RenderTestKit.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace {

using game::BlurEffect;
using rendertest::Color;
using rendertest::MakeTexture;
using rendertest::PixelAt;

TEST(BlurHeadless, TheGlowKeepsItsStateAndShowsTheSourceUnblurred) {
  gametest::Round round;
  ASSERT_FALSE(eng::Graphics::HasDevice());
  eng::GameObject* glow = round.scene().Find("Main Camera/Glow/GlowSprite");
  ASSERT_TRUE(glow);
  auto* blur = glow->GetComponent<BlurEffect>();
  auto* sprite = glow->GetComponent<eng::SpriteRenderer>();
  const eng::TexturePtr source = sprite->sprite();
  ASSERT_TRUE(source);
  round.session().Frames(3);
  EXPECT_EQ(blur->sourceTexture(), source);
  ASSERT_TRUE(blur->result());
  EXPECT_EQ(sprite->sprite(), blur->result()) << "the material shows the blurred copy";
  EXPECT_EQ(blur->result()->width(), 256);
  EXPECT_EQ(blur->result()->height(), 256);
  EXPECT_EQ(blur->result()->depthBits(), 32);
  EXPECT_EQ(blur->result()->standIn(), source) << "without GPU contents it shows the source";
  EXPECT_FALSE(blur->result()->IsCreated());
  EXPECT_EQ(blur->blurs(), 3);
  EXPECT_EQ(blur->gpuBlurs(), 0);
  const auto first = blur->result();
  round.session().Frames(1);
  EXPECT_EQ(blur->result(), first) << "one target, reused";

  // During a round the glow is hidden and costs nothing; back in the menu it blurs again.
  round.Start();
  round.session().Frames(2);
  EXPECT_FALSE(glow->activeInHierarchy());
  const long during = blur->blurs();
  round.session().Frames(5);
  EXPECT_EQ(blur->blurs(), during);
  round.LandAt(5.0f);
  round.RunUntilMenu();
  round.session().Frames(2);
  EXPECT_TRUE(glow->activeInHierarchy());
  EXPECT_GT(blur->blurs(), during);
  EXPECT_EQ(blur->sourceTexture(), source) << "never blurred twice";
}

class BlurGpu : public rendertest::OffscreenScene {
 protected:
  // A hard vertical edge: white on the left half, black on the right.
  std::shared_ptr<eng::Texture> Edge() {
    return MakeTexture(64, 64, [](int x, int) { return x < 32 ? Color(1.0f) : Color(0, 0, 0, 1); });
  }
  BlurEffect* AddBlurred(const std::shared_ptr<eng::Texture>& texture, int iterations) {
    eng::SpriteRenderer* sprite = AddSprite("blurred", {0, 0, 0}, Color(1.0f));
    sprite->setSprite(texture);
    auto* blur = sprite->gameObject().AddComponent<BlurEffect>();
    blur->iter = iterations;
    blur->resolution = 64;
    return blur;
  }
  // Red channel along the middle row of the result.
  float ResultRed(const BlurEffect& blur, int x) {
    auto pixels = blur.result()->ReadBack();
    return pixels ? PixelAt(*pixels, x, 128).r : -1.0f;
  }
};

TEST_F(BlurGpu, RepeatedPassesTurnAHardEdgeIntoARampAndZeroIterationsCopy) {
  auto edge = Edge();
  BlurEffect* blur = AddBlurred(edge, 2);
  engine.Frame(1.0f / 60.0f);
  ASSERT_TRUE(blur->result() && blur->result()->IsCreated());
  EXPECT_EQ(blur->gpuBlurs(), 1);
  // Either side of the edge at x = 128 is now in between; far away the halves keep their values.
  const float left = ResultRed(*blur, 124), right = ResultRed(*blur, 131);
  EXPECT_GT(left, 0.55f);
  EXPECT_LT(left, 0.98f);
  EXPECT_GT(right, 0.02f);
  EXPECT_LT(right, 0.45f);
  EXPECT_GT(ResultRed(*blur, 20), 0.98f);
  EXPECT_LT(ResultRed(*blur, 236), 0.02f);

  // No iterations: the source scaled to 256 x 256, edge intact.
  auto copy = blur->Blur(*edge, 0);
  auto pixels = copy->ReadBack();
  ASSERT_TRUE(pixels);
  EXPECT_GT(PixelAt(*pixels, 124, 128).r, 0.98f);
  EXPECT_LT(PixelAt(*pixels, 131, 128).r, 0.02f);
}

TEST_F(BlurGpu, EveryFrameBlursTheSameSourceIntoTheSameTarget) {
  auto edge = Edge();
  BlurEffect* blur = AddBlurred(edge, 3);
  engine.Frame(1.0f / 60.0f);
  const auto target = blur->result();
  const float once = ResultRed(*blur, 131);
  for (int i = 0; i < 5; ++i) engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(blur->result(), target);
  EXPECT_EQ(blur->sourceTexture(), edge);
  EXPECT_NEAR(ResultRed(*blur, 131), once, 1.5f / 255.0f) << "the same picture, not blurred further";
}

TEST_F(BlurGpu, TheSameInputsRunThePassesOnceAndAnyChangeRunsThemAgain) {
  auto edge = Edge();
  BlurEffect* blur = AddBlurred(edge, 2);
  engine.Frame(1.0f / 60.0f);
  ASSERT_EQ(blur->gpuBlurs(), 1);
  const float once = ResultRed(*blur, 131);
  for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(blur->blurs(), 4);
  EXPECT_EQ(blur->gpuBlurs(), 1) << "the target already holds this blur";
  EXPECT_NEAR(ResultRed(*blur, 131), once, 1.5f / 255.0f);

  // Each change of an input makes the blur again, and the picture follows it.
  blur->iter = 6;
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(blur->gpuBlurs(), 2);
  const float wider = ResultRed(*blur, 136);
  EXPECT_GT(wider, ResultRed(*blur, 200));
  blur->resolution = 32;
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(blur->gpuBlurs(), 3);
  edge->SetPixels(std::vector<uint8_t>(64u * 64u * 4u, 255u));  // all white now
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(blur->gpuBlurs(), 4);
  EXPECT_GT(ResultRed(*blur, 236), 0.98f) << "blurred from the new pixels";

  // A copy without passes in between: the next frame's blur is made again, not taken as held.
  blur->Blur(*edge, 0);
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(blur->gpuBlurs(), 5);
}

TEST_F(BlurGpu, MakingAndDroppingBlurredObjectsLeavesNoGpuObjectsBehind) {
  auto edge = Edge();
  auto cycle = [&] {
    BlurEffect* blur = AddBlurred(edge, 1);
    engine.Frame(1.0f / 60.0f);
    EXPECT_TRUE(blur->result()->IsCreated());
    engine.scene().Destroy(&blur->gameObject());
    engine.Frame(1.0f / 60.0f);  // destroyed at its end; the next frame hands the GPU objects back
  };
  cycle();
  cycle();
  const eng::gl::LiveCounts before = eng::gl::Live();
  for (int i = 0; i < 50; ++i) cycle();
  const eng::gl::LiveCounts after = eng::gl::Live();
  EXPECT_EQ(after.textures, before.textures);
  EXPECT_EQ(after.framebuffers, before.framebuffers);
}

}  // namespace
