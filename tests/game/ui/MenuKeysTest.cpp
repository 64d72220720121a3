// [Menu][Keys] Space and Enter press the focused control on the menus, and a press that starts a
// round (by any means, even down and up within one frame) is not also a hop.
#include <gtest/gtest.h>

#include "engine/input/PadBinding.h"
#include "engine/ui/UiSystem.h"
#include "game/core/Globals.h"
#include "game/core/State.h"
#include "game/ui/GameMenu.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace {

using game::Globals;
using game::State;

constexpr float kDt = 1.0f / 60.0f;

bool Shown(const eng::Ref<eng::GameObject>& object) { return object && object->activeSelf(); }

// A key down in one frame and up at the start of the next, which then runs.
void Press(gametest::Round& round, eng::Key key) {
  eng::Input& input = round.engine().input();
  input.BeginFrame();
  input.PressKey(key);
  round.engine().Frame(kDt);
  input.BeginFrame();
  input.ReleaseKey(key);
  round.engine().Frame(kDt);
}

// The round has begun and the block stands: the press that began it did not also hop.
void ExpectRoundStartedWithoutAHop(gametest::Round& round) {
  EXPECT_EQ(Globals::gameState, State::game);
  EXPECT_FALSE(Shown(Globals::menu->scr_main));
  EXPECT_FALSE(round.player().jumpFlag) << "the press that started the round also hopped";
  round.session().Frames(40);  // longer than a jump
  EXPECT_EQ(Globals::gameState, State::game);
  EXPECT_EQ(Globals::scoreLevel, 0);
  // The next press is a hop.
  round.session().PressSpace();
  EXPECT_TRUE(round.player().jumpFlag);
}

// How a player may start a round in one frame: down and up of the same press before the frame runs.
enum class QuickPress { PointerOnPlay, SpaceKey, EnterKey, FaceButton };

class RoundStartInOneFrame : public ::testing::TestWithParam<QuickPress> {};

TEST_P(RoundStartInOneFrame, StartsTheRoundWithoutAHop) {
  gametest::Round round;
  round.session().Frames(2);
  ASSERT_EQ(Globals::gameState, State::menu);
  eng::UiSystem& ui = *round.engine().system<eng::UiSystem>();
  ui.RebuildLayout();
  const eng::Vec2 play = ui.ScreenCenterOf(*Globals::menu->btn_play);
  eng::Input& input = round.engine().input();
  input.BeginFrame();
  switch (GetParam()) {
    case QuickPress::PointerOnPlay:  // a touchpad tap or a quick click
      input.PointerDown(play);
      input.PointerUp(play);
      break;
    case QuickPress::SpaceKey:
    case QuickPress::EnterKey: {
      const eng::Key key = GetParam() == QuickPress::SpaceKey ? eng::Key::Space : eng::Key::Enter;
      input.PressKey(key);
      input.ReleaseKey(key);
      break;
    }
    case QuickPress::FaceButton:
      eng::PressPadButton(input, eng::PadButton::A);
      eng::ReleasePadButton(input, eng::PadButton::A);
      break;
  }
  round.engine().Frame(kDt);
  ExpectRoundStartedWithoutAHop(round);
}

INSTANTIATE_TEST_SUITE_P(Presses, RoundStartInOneFrame,
                         ::testing::Values(QuickPress::PointerOnPlay, QuickPress::SpaceKey, QuickPress::EnterKey,
                                           QuickPress::FaceButton),
                         [](const auto& info) {
                           switch (info.param) {
                             case QuickPress::PointerOnPlay: return "PointerOnPlay";
                             case QuickPress::SpaceKey: return "SpaceKey";
                             case QuickPress::EnterKey: return "EnterKey";
                             default: return "FaceButton";
                           }
                         });

TEST(MenuKeys, SpaceOrEnterOnTheMainMenuStartsARound) {
  for (const eng::Key key : {eng::Key::Space, eng::Key::Enter}) {
    gametest::Round round;
    round.session().Frames(2);
    Press(round, key);
    ExpectRoundStartedWithoutAHop(round);
  }
}

TEST(MenuKeys, ATapAwayFromThePlayControlInOneFrameStillHopsDuringARound) {
  gametest::Round round;
  round.Start();
  round.session().Frames(5);
  eng::Input& input = round.engine().input();
  input.BeginFrame();
  const eng::Vec2 centre(540.0f, 960.0f);
  input.PointerDown(centre);
  input.PointerUp(centre);
  round.engine().Frame(kDt);
  EXPECT_TRUE(round.player().jumpFlag) << "only a press a control took is kept from the game";
}

TEST(MenuKeys, EnterDoesNotHopAndSpaceStillDoesDuringARound) {
  gametest::Round round;
  round.Start();
  round.session().Frames(5);
  Press(round, eng::Key::Enter);
  EXPECT_FALSE(round.player().jumpFlag);
  EXPECT_EQ(Globals::gameState, State::game);
  round.session().PressSpace();
  EXPECT_TRUE(round.player().jumpFlag);
}

// Over the menu, a press without looking gives the harmless answer.
TEST(MenuKeys, OnTheExitScreenSpaceSaysNoAndTheRoundGoesOn) {
  gametest::Round round;
  round.Start();
  round.session().Frames(5);
  gametest::PressEscape(round);
  ASSERT_TRUE(Shown(Globals::menu->scr_exit));
  Press(round, eng::Key::Space);
  EXPECT_FALSE(round.engine().quitRequested());
  EXPECT_FALSE(Shown(Globals::menu->scr_exit));
  EXPECT_EQ(Globals::gameState, State::game);
  EXPECT_FALSE(round.player().jumpFlag) << "the key that closed the screen did not also hop";
  // The focus can still be moved to "Yes", and Enter then quits.
  gametest::PressEscape(round);
  eng::Input& input = round.engine().input();
  input.BeginFrame();
  eng::PressPadButton(input, eng::PadButton::Up);
  round.engine().Frame(kDt);
  input.BeginFrame();
  eng::ReleasePadButton(input, eng::PadButton::Up);
  Press(round, eng::Key::Enter);
  EXPECT_TRUE(round.engine().quitRequested());
}

TEST(MenuKeys, OnTheThemeScreenEnterGoesBackWithoutChangingTheTheme) {
  gametest::Round round;
  round.session().Frames(2);
  gametest::Click(round, "Canvas/scr_main/btn_levels");
  ASSERT_TRUE(Shown(Globals::menu->scr_levels));
  const int theme = Globals::themeID;
  const int total = Globals::scoreTotal;
  Press(round, eng::Key::Enter);
  EXPECT_FALSE(Shown(Globals::menu->scr_levels));
  EXPECT_TRUE(Shown(Globals::menu->scr_main));
  EXPECT_EQ(Globals::themeID, theme);
  EXPECT_EQ(Globals::scoreTotal, total);
  EXPECT_EQ(Globals::gameState, State::menu);
}

}  // namespace
