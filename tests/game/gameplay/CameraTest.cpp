// The view size on different screens and the follow.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/render/Camera.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace {

using game::Globals;

struct ScreenCase {
  int width, height;
  float orthographicSize;
  const char* logLine;
};

class CameraView : public testing::TestWithParam<ScreenCase> {};

// The size grows with the screen's height-to-width ratio, from 1.5 at 16:9. For 1080x2340 it is
// 1.5 * 2.166667 / 1.777778 = 1.828125, and the width 2 * 1.828125 * 1080 / 2340 comes out at
// 1.6875 again.
TEST_P(CameraView, WorldIsEquallyWideOnEveryScreen) {
  const ScreenCase& c = GetParam();
  gametest::Round round(gametest::Options(c.width, c.height));
  game::CameraController& cc = *Globals::cc;
  EXPECT_NEAR(cc.cam->orthographicSize, c.orthographicSize, 1e-6f);
  EXPECT_NEAR(cc.worldWidth, 1.6875f, 1e-5f);
  EXPECT_NEAR(cc.cam->ViewSize().x, 1.6875f, 1e-5f);
  EXPECT_TRUE(round.engine().log().Contains(c.logLine)) << c.logLine;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, CameraView,
    testing::Values(ScreenCase{1080, 1920, 1.5f, "aspectCoof   1.777778    aspectStandart    1.777778"},
                    ScreenCase{1080, 2340, 1.828125f, "aspectCoof   2.166667    aspectStandart    1.777778"},
                    ScreenCase{1536, 2048, 1.125f, "aspectCoof   1.333333    aspectStandart    1.777778"}),
    [](const testing::TestParamInfo<ScreenCase>& info) {
      // GoogleTest allows only letters, digits and underscores in these names, hence the plain x
      // between the numbers.
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

TEST(CameraFollow, OffsetIsTheStartDistanceToTheBlock) {
  gametest::Round round;
  round.session().Frames(1);
  game::CameraController& cc = *Globals::cc;
  const float blockY = round.player().transform().position().y;
  // The camera aims at newHeight + offset. With newHeight equal to the block's height at the
  // start, that target is where the camera already stands, so it does not drift before the first
  // landing.
  EXPECT_FLOAT_EQ(cc.offset, cc.cam->transform().position().y - blockY);
  EXPECT_FLOAT_EQ(cc.newHeight, blockY);
  EXPECT_FALSE(cc.freeze);
}

TEST(CameraFollow, EasesTowardsTheTargetAndJumpsThereOnALongFrame) {
  gametest::Round round;
  round.session().Frames(1);
  game::CameraController& cc = *Globals::cc;
  eng::Transform& cam = cc.cam->transform();
  eng::Transform& block = round.player().transform();
  block.setPosition({0.4f, block.position().y, block.position().z});
  // The axes have separate targets: x follows the block itself, y follows newHeight and ignores
  // the block's own height. At 60 frames per second they cover 3 / 60 = 5% and 5 / 60 = 8.3% of
  // the remaining way per frame.
  cc.newHeight = 3.0f;
  const eng::Vec3 start = cam.position();
  const float dt = 1.0f / 60.0f;
  round.session().Frames(1, dt);
  EXPECT_NEAR(cam.position().x, start.x + (0.4f - start.x) * dt * 3.0f, 1e-5f);
  EXPECT_NEAR(cam.position().y, start.y + (3.0f + cc.offset - start.y) * dt * 5.0f, 1e-5f);
  EXPECT_EQ(cam.position().z, start.z);
  EXPECT_NEAR(cc.deltaPos, cam.position().y - start.y, 1e-6f);

  // dt of 0.2 s or more covers the whole vertical way in one frame, without overshoot.
  round.session().Frames(1, 0.25f);
  // The vertical share would be 0.25 * 5 = 1.25 and is held to 1. The horizontal one is 0.25 * 3 =
  // 0.75, so x is still short of the block.
  EXPECT_FLOAT_EQ(cam.position().y, 3.0f + cc.offset);
  EXPECT_LT(cam.position().x, 0.4f);
  cc.newHeight = -2.0f;
  // 0.2 * 5 is exactly 1, the shortest frame that covers the whole vertical way, here tried
  // downwards.
  round.session().Frames(1, 0.2f);
  EXPECT_FLOAT_EQ(cam.position().y, -2.0f + cc.offset);
}

TEST(CameraFollow, FrozenCameraStaysPut) {
  gametest::Round round;
  round.session().Frames(1);
  game::CameraController& cc = *Globals::cc;
  eng::Transform& cam = cc.cam->transform();
  cc.freeze = true;
  cc.newHeight = 10.0f;
  eng::Transform& block = round.player().transform();
  block.setPosition({0.7f, block.position().y, block.position().z});
  const eng::Vec3 start = cam.position();
  // Every second frame is long enough to cover the whole vertical way at once, so a follow that
  // ignored freeze would show clearly, with both axes given a new target.
  for (int i = 0; i < 30; ++i) round.session().Frames(1, i % 2 ? 0.3f : 1.0f / 60.0f);
  EXPECT_EQ(cam.position(), start);
}

TEST(CameraController, ResetAndMute) {
  gametest::Round round;
  game::CameraController& cc = *Globals::cc;
  // Each coordinate differs from the reset position, so Reset has to restore all three, including
  // the depth of -10.
  cc.cam->transform().setPosition({1.0f, 2.0f, 3.0f});
  cc.Reset();
  EXPECT_EQ(cc.cam->transform().position(), eng::Vec3(0.0f, 0.0f, -10.0f));
  auto* audio = round.engine().system<eng::AudioSystem>();
  ASSERT_NE(audio, nullptr);
  // Muting works on the listener's volume, and unmuting sets it to full.
  cc.Mute(true);
  EXPECT_EQ(audio->ListenerVolume(), 0.0f);
  cc.Mute(false);
  EXPECT_EQ(audio->ListenerVolume(), 1.0f);
}

}  // namespace
