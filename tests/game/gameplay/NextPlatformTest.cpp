// The platform a jump aims at: it must be there at every screen shape, and a jump that finds none
// is a miss, never a crash.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/gameplay/RoundFixture.h"

namespace {

using game::Globals;
using game::State;

struct ScreenCase {
  const char* name;
  int width;
  int height;
};

class NextPlatformOnScreen : public testing::TestWithParam<ScreenCase> {};

// Wide and square screens have a short view: the camera's climb used to carry the awaited platform
// below the view, where it was removed before the block landed on it.
TEST_P(NextPlatformOnScreen, StaysUntilTheBlockHasLandedOnIt) {
  const ScreenCase& c = GetParam();
  gametest::Round round(gametest::Options(c.width, c.height));
  round.Start();
  for (int n = 1; n <= 4; ++n) {
    const eng::Ref<game::Platform> aimed = &round.next();
    round.HoldNextAt(0.0f);
    round.session().PressSpace();
    // Through the whole jump the platform it aims at is still there.
    while (round.player().jumpFlag) {
      ASSERT_TRUE(aimed.IsValid()) << c.name << " landing " << n;
      round.session().Frames(1);
    }
    ASSERT_EQ(Globals::gameState, State::game) << c.name << " landing " << n;
    EXPECT_EQ(Globals::scoreLevel, 2 * n) << c.name;
    ASSERT_TRUE(round.player().nextPlatform.IsValid()) << c.name;
    // The new next platform survives the frames before the next tap, however low the view is.
    round.session().Frames(30);
    ASSERT_TRUE(round.player().nextPlatform.IsValid()) << c.name << " after landing " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, NextPlatformOnScreen,
                         testing::Values(ScreenCase{"Wide720p", 1280, 720}, ScreenCase{"Wide1080p", 1920, 1080},
                                         ScreenCase{"FourByThree", 800, 600}, ScreenCase{"Square", 1000, 1000},
                                         ScreenCase{"Strip", 16384, 16}, ScreenCase{"Portrait", 1080, 1920}),
                         [](const testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

TEST(NextPlatformGone, AJumpThatFindsNoPlatformIsAMiss) {
  gametest::Round round;
  round.Start();
  // Gone before the tap: the block hops in place.
  round.scene().DestroyImmediate(&round.next().gameObject());
  ASSERT_FALSE(round.player().nextPlatform.IsValid());
  round.JumpAndLand();
  EXPECT_EQ(Globals::gameState, State::gameOver);
  EXPECT_TRUE(round.engine().log().Contains("Game Over!"));
  round.RunUntilMenu();
  EXPECT_EQ(Globals::gameState, State::menu);

  // Gone in mid-air: the landing finds nothing.
  round.Start();
  round.HoldNextAt(0.0f);
  round.session().PressSpace();
  ASSERT_TRUE(round.player().jumpFlag);
  round.scene().DestroyImmediate(&round.next().gameObject());
  round.session().Frames(30);
  EXPECT_EQ(Globals::gameState, State::gameOver);
  EXPECT_EQ(Globals::scoreLevel, 0);
}

}  // namespace
