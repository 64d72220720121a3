// Round control on the real scene: the first platform of a round, and the reset after a miss.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "game/core/Data.h"
#include "game/gameplay/Hit.h"
#include "game/gameplay/Split.h"
#include "game/world/Level.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace {

using game::Globals;
using game::Platform;
using game::State;

TEST(RoundStart, FirstPlatformAndScoresOfEveryRound) {
  gametest::Round round;
  round.session().Frames(1);
  EXPECT_EQ(Globals::gameState, State::menu);
  for (int r = 0; r < 2; ++r) {
    SCOPED_TRACE(r);
    Platform::evenSize = 0.4f;  // whatever the previous round left
    Platform::oddSize = 0.6f;
    Globals::scoreLevel = 9;
    Globals::gc->StartGame();
    EXPECT_EQ(Globals::gameState, State::game);
    EXPECT_EQ(Globals::scoreLevel, 0);
    EXPECT_EQ(Platform::evenSize, 1.0f);
    EXPECT_EQ(Platform::oddSize, 1.0f);
    const auto platforms = round.scene().FindAll<Platform>();
    ASSERT_EQ(platforms.size(), 1u);
    Platform& p = *platforms[0];
    EXPECT_EQ(round.player().nextPlatform.Get(), &p);
    const eng::Vec3 pos = p.transform().position();
    EXPECT_EQ(pos.y, 0.5f);
    EXPECT_EQ(pos.z, 0.25f);
    EXPECT_EQ(std::fabs(pos.x), p.GetAmp());  // entering from one side
    const eng::Material& m = p.GetComponent<eng::Renderer>()->material();
    ASSERT_TRUE(game::BgElement::nearest.IsValid());
    EXPECT_EQ(m.color, game::BgElement::nearest->colors->platform);
    const game::LevelTheme& theme = Globals::data->levelTheme[static_cast<size_t>(Globals::themeID)];
    EXPECT_EQ(m.mainTexture, theme.platform);
    EXPECT_EQ(m.GetTexture("_MaskTex"), theme.platformMask);
    EXPECT_EQ(Globals::scoreLabel->text(), "0");

    round.session().Frames(1);
    round.LandAt(2.0f);  // a miss ends the round
    ASSERT_EQ(Globals::gameState, State::gameOver);
    round.RunUntilMenu();
    ASSERT_EQ(Globals::gameState, State::menu);
  }
}

TEST(RoundReset, BackInTheMenuAboutTwoAndAHalfSecondsAfterAMiss) {
  gametest::Round round;
  round.Start();
  round.LandAt(0.0f);
  round.LandAt(0.3f);  // leaves a piece and a trimmed texture
  // Hold the piece still and keep it from removing itself below the view: only the reset may.
  ASSERT_EQ(round.scene().FindAll<game::Split>().size(), 1u);
  game::Split& piece = *round.scene().FindAll<game::Split>()[0];
  piece.GetComponent<eng::Rigidbody2D>()->setKinematic(true);
  piece.setEnabled(false);
  game::Player& player = round.player();
  game::CameraController& cc = *Globals::cc;
  round.LandAt(1.5f);
  ASSERT_EQ(Globals::gameState, State::gameOver);
  ASSERT_EQ(round.scene().FindAll<game::Split>().size(), 1u);
  const float missTime = round.now();

  // Half way through: still game over, camera held by the reset, block back at the start.
  while (round.now() - missTime < 1.0f) round.session().Frames(1);
  EXPECT_EQ(Globals::gameState, State::gameOver);
  EXPECT_TRUE(cc.freeze);
  EXPECT_EQ(player.transform().position(), player.startPosition);
  EXPECT_TRUE(player.GetComponent<eng::Rigidbody2D>()->isKinematic());
  EXPECT_TRUE(round.scene().FindAll<game::Split>().empty());
  EXPECT_FALSE(round.scene().FindAll<Platform>().empty());  // the missed one glides on

  round.RunUntilMenu();
  ASSERT_EQ(Globals::gameState, State::menu);
  const float elapsed = round.now() - missTime;
  EXPECT_GE(elapsed, 2.5f);
  EXPECT_LE(elapsed, 2.5f + 2.5f / 60.0f);

  EXPECT_TRUE(round.scene().FindAll<game::Split>().empty());
  round.session().Frames(1);  // removals land at the end of the frame
  EXPECT_TRUE(round.scene().FindAll<Platform>().empty());
  EXPECT_EQ(Platform::evenSize, 1.0f);
  EXPECT_EQ(Platform::oddSize, 1.0f);
  EXPECT_FALSE(cc.freeze);
  EXPECT_TRUE(Globals::menu->scr_main->activeSelf());
  const eng::Vec3 home = player.startPosition + eng::Vec3(0.0f, cc.offset, 0.0f);
  const eng::Vec3 cam = cc.cam->transform().position();
  EXPECT_NEAR(cam.x, home.x, 1e-5f);
  EXPECT_NEAR(cam.y, home.y, 1e-5f);
  EXPECT_NEAR(cc.newHeight, cam.y - cc.offset, 1e-5f);
  EXPECT_EQ(player.transform().localEulerAngles(), eng::Vec3(0.0f));
  EXPECT_EQ(player.transform().localScale(), eng::Vec3(1.0f));
  EXPECT_FLOAT_EQ(player.GetNextHeight(), 1.0f);
  const eng::Material& m = player.GetRenderer()->material();
  EXPECT_EQ(m.mainTextureOffset, eng::Vec2(0.0f));
  EXPECT_EQ(m.mainTextureScale, eng::Vec2(1.0f));
  // The start screen now shows the palette picked when the reset began.
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(m.color[i], Globals::firstColors->player[i], 1e-5f) << i;
    EXPECT_EQ(Globals::firstColors->player[i], Globals::level->firstBgElem->colors->player[i]) << i;
  }

  // The next round's first platform is the only one.
  Globals::gc->StartGame();
  EXPECT_EQ(round.scene().FindAll<Platform>().size(), 1u);
}

TEST(RoundReset, FrozenGameTimeHoldsTheReset) {
  gametest::Round round;
  round.Start();
  round.LandAt(1.5f);
  ASSERT_EQ(Globals::gameState, State::gameOver);
  round.session().Frames(10);
  round.engine().time().setTimeScale(0.0f);
  round.session().Frames(400);  // far longer than a reset in real frames
  EXPECT_EQ(Globals::gameState, State::gameOver);
  round.engine().time().setTimeScale(1.0f);
  const int frames = round.RunUntilMenu();
  EXPECT_EQ(Globals::gameState, State::menu);
  EXPECT_GE(frames, 140);  // the rest of the 2.5 s, no less
}

TEST(RoundControl, PressingPChangesNothing) {
  gametest::Round round;
  round.Start();
  eng::Input& input = round.engine().input();
  const auto pressP = [&] {
    input.BeginFrame();
    input.PressKey(eng::Key::P);
    round.session().Frame();
    input.BeginFrame();
    input.ReleaseKey(eng::Key::P);
    round.session().Frame();
  };
  const int state = Globals::gameState;
  const size_t platforms = round.scene().FindAll<Platform>().size();
  pressP();
  EXPECT_EQ(Globals::gameState, state);
  EXPECT_FALSE(round.player().jumpFlag);
  EXPECT_EQ(round.scene().FindAll<Platform>().size(), platforms);
  EXPECT_EQ(Globals::scoreLevel, 0);
}

}  // namespace
