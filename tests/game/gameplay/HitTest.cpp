// The perfect-landing effect: rising tones along a streak, placement, fade and removal.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/render/Renderer.h"
#include "game/gameplay/Hit.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace {

using game::Hit;

// The effect made by the latest perfect landing, once its first-frame step has run.
Hit& LatestEffect(gametest::Round& round) {
  round.session().Frames(1);
  auto effects = round.scene().FindAll<Hit>();
  EXPECT_FALSE(effects.empty());
  return *effects.back();
}

TEST(HitEffect, PitchRisesAlongTheStreakAndRestartsAfterAPartialLanding) {
  gametest::Round round;
  round.Start();
  std::vector<float> pitches;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(round.LandAt(0.0f), 2);
    pitches.push_back(LatestEffect(round).GetComponent<eng::AudioSource>()->pitch);
  }
  // The very first effect of the run, before any reset, plays at 1.0 as well.
  EXPECT_NEAR(pitches[0], 1.0f, 1e-6f);
  EXPECT_NEAR(pitches[1], 1.1f, 1e-6f);
  EXPECT_NEAR(pitches[2], 1.2f, 1e-6f);
  EXPECT_EQ(Hit::sequence, 3);
  EXPECT_NEAR(Hit::pitch, 1.3f, 1e-5f);
  EXPECT_EQ(Hit::tone, 3);

  ASSERT_EQ(round.LandAt(0.2f), 1);
  EXPECT_EQ(Hit::sequence, 0);
  EXPECT_EQ(Hit::pitch, 1.0f);
  EXPECT_EQ(Hit::tone, 0);
  ASSERT_EQ(round.LandAt(0.0f), 2);
  EXPECT_EQ(Hit::sequence, 1);
  EXPECT_NEAR(LatestEffect(round).GetComponent<eng::AudioSource>()->pitch, 1.0f, 1e-6f);
}

TEST(HitEffect, SitsOnThePlatformFadesAndGoes) {
  gametest::Round round;
  round.Start();
  game::Platform& landed = round.next();
  ASSERT_EQ(round.LandAt(0.0f), 2);
  auto effects = round.scene().FindAll<Hit>();
  ASSERT_EQ(effects.size(), 1u);
  Hit& hit = *effects[0];
  const eng::Transform& pt = landed.transform();
  EXPECT_EQ(hit.transform().position().x, pt.position().x);
  EXPECT_NEAR(hit.transform().position().y, pt.position().y + pt.localScale().y * 0.5f, 1e-6f);
  EXPECT_EQ(hit.transform().position().z, 0.0f);
  EXPECT_EQ(hit.transform().localScale().x, pt.localScale().x);

  const eng::Ref<Hit> handle(&hit);
  round.session().Frames(1);  // first-frame step: the tone starts, the fade's clock too
  const float start = round.now();
  auto* audio = hit.GetComponent<eng::AudioSource>();
  ASSERT_NE(audio, nullptr);
  const float toneEnd = audio->clip ? audio->clip->length() / audio->pitch : 0.0f;
  while (round.now() - start < 0.5f + 1e-4f) round.session().Frames(1);
  ASSERT_TRUE(handle.IsValid());
  ASSERT_TRUE(handle->midSprite.IsValid());
  EXPECT_EQ(handle->midSprite->color().a, 0.0f);
  // Follows the block's width.
  EXPECT_NEAR(handle->transform().localScale().x, game::Player::GetScale(round.player().transform()), 1e-6f);
  while (round.now() - start <= 1.0f) {
    round.session().Frames(1);
    if (round.now() - start <= 1.0f) {
      ASSERT_TRUE(handle.IsValid());
    }
  }
  int frames = 0;
  while (handle.IsValid() && frames < 600) {
    round.session().Frames(1);
    ++frames;
  }
  EXPECT_FALSE(handle.IsValid());
  // Gone at the first step past 1 s once its tone has ended.
  EXPECT_LE(round.now() - start, std::max(1.0f, toneEnd) + 3.0f / 60.0f);
}

}  // namespace
