// The registry after scene load, and its reset between launches in one process.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/core/Data.h"
#include "game/gameplay/Hit.h"
#include "game/services/Leaderboard.h"
#include "game/ui/ScoreUI.h"
#include "game/world/Level.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace {

using game::Globals;

// These checks compare addresses, so a registry entry must be the very component found in the
// scene, not an equal one elsewhere.
TEST(GlobalsRegistry, PublishesTheMainComponentsAndThreeColourSets) {
  gametest::Round round;
  eng::Scene& scene = round.scene();
  EXPECT_EQ(Globals::player.Get(), scene.Find("Player")->GetComponent<game::Player>());
  EXPECT_EQ(Globals::cc.Get(), scene.Find("Main Camera")->GetComponent<game::CameraController>());
  EXPECT_EQ(Globals::gc.Get(), scene.Find("MainController")->GetComponent<game::GameController>());
  EXPECT_EQ(Globals::data.Get(), scene.Find("MainController")->GetComponent<game::Data>());
  EXPECT_EQ(Globals::menu.Get(), scene.Find("MainController")->GetComponent<game::GameMenu>());
  EXPECT_EQ(Globals::leaderboard.Get(), scene.Find("MainController")->GetComponent<game::Leaderboard>());
  EXPECT_EQ(Globals::canvas.Get(), scene.Find("Canvas")->GetComponent<eng::Canvas>());
  EXPECT_EQ(Globals::scoreLabel.Get(), scene.Find("Canvas/Score")->GetComponent<eng::Text>());
  EXPECT_EQ(Globals::scoreUI.Get(), scene.Find("Canvas/Score")->GetComponent<game::ScoreUI>());
  // The level is taken from the container's first child, so the order of children under
  // LevelContainer matters here.
  eng::Transform* first = scene.Find("LevelContainer")->transform().GetChild(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Globals::level.Get(), first->gameObject().GetComponent<game::Level>());
  // The comparison above would also hold if both sides were null, so the entry is checked on its
  // own.
  EXPECT_NE(Globals::level.Get(), nullptr);

  ASSERT_TRUE(Globals::firstColors && Globals::currentColors && Globals::nextColors);
  // The three colour sets must be separate objects. If two shared one, a write through either
  // pointer would change both.
  EXPECT_NE(Globals::firstColors, Globals::currentColors);
  EXPECT_NE(Globals::firstColors, Globals::nextColors);
  EXPECT_NE(Globals::currentColors, Globals::nextColors);
  for (const auto* c : {Globals::firstColors.get(), Globals::currentColors.get(), Globals::nextColors.get()})
    EXPECT_EQ(c->gradient.size(), 2u);
  EXPECT_TRUE(Globals::clickable);
  EXPECT_GE(Globals::data->levelTheme.size(), 10u);
  EXPECT_GE(Globals::data->colorScheme.size(), 1u);
}

// Plays two rounds, so the flag and the state are watched through a reset and also through the
// round that follows it.
TEST(GlobalsRegistry, ClickableStaysOnAndPauseIsNeverEntered) {
  gametest::Round round;
  for (int r = 0; r < 2; ++r) {
    round.Start();
    EXPECT_TRUE(Globals::clickable);
    round.LandAt(0.0f);
    EXPECT_NE(Globals::gameState, game::State::pause);
    round.LandAt(-1.7f);
    // The limit of 200 frames is about 3.3 seconds at 60 frames a second, enough for a reset of
    // about 2.5 seconds, and it keeps a stuck reset from looping for ever.
    for (int i = 0; i < 200 && Globals::gameState != game::State::menu; ++i) {
      round.session().Frames(1);
      ASSERT_NE(Globals::gameState, game::State::pause);
      ASSERT_TRUE(Globals::clickable);
    }
  }
}

TEST(GlobalsRegistry, ResetStaticsForgetsTheLastLaunch) {
  {
    // The inner block ends the session before the statics are reset. The landing inside it scores
    // points, so the zeros checked afterwards differ from what play left behind.
    gametest::Round round;
    round.Start();
    round.LandAt(0.0f);
  }
  Globals::ResetStatics();
  EXPECT_FALSE(Globals::player.IsValid());
  EXPECT_EQ(Globals::sceneEngine, nullptr);
  EXPECT_EQ(Globals::scoreLevel, 0);
  EXPECT_EQ(Globals::scoreTotal, 0);
  EXPECT_TRUE(Globals::hash.empty());
  // Reset leaves this flag off. The first test of the registry shows it on once a scene has
  // loaded.
  EXPECT_FALSE(Globals::clickable);
  EXPECT_EQ(Globals::firstColors, nullptr);
  EXPECT_EQ(game::Hit::sequence, 0);
  EXPECT_EQ(game::Hit::pitch, 0.0f);
  // Platform sizes go back to full size, 1, rather than to zero like the counters.
  EXPECT_EQ(game::Platform::evenSize, 1.0f);
  EXPECT_EQ(game::Platform::oddSize, 1.0f);
  EXPECT_EQ(Globals::gameState, game::State::menu);
}

}  // namespace
