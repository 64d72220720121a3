// Landing judgement on the real scene: perfect, partial and miss by distance; points and streak;
// what a miss saves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/Rigidbody2D.h"
#include "engine/store/PreferencesStore.h"
#include "engine/ui/Text.h"
#include "game/core/GameSettings.h"
#include "game/core/Sys.h"
#include "game/gameplay/Hit.h"
#include "game/gameplay/Split.h"
#include "game/services/Leaderboard.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace {

using game::Globals;
using game::Hit;
using game::Platform;
using game::Player;
using game::State;

enum class Outcome { Perfect, Partial, Miss };

struct DistanceCase {
  const char* name;
  float d;
  Outcome outcome;
};

class LandingByDistance : public testing::TestWithParam<DistanceCase> {};

TEST_P(LandingByDistance, JudgesOnTheHorizontalDistance) {
  const DistanceCase& c = GetParam();
  gametest::Round round;
  round.Start();
  // Block exactly at x = 0 so that the platform's x is the distance itself.
  const eng::Vec3 b = round.player().transform().position();
  round.player().transform().setPosition({0.0f, b.y, b.z});
  round.HoldNextAt(c.d);
  game::Platform& landedOn = round.next();
  const int points = [&] {
    const int before = Globals::scoreLevel;
    round.JumpAndLand();
    return Globals::scoreLevel - before;
  }();

  switch (c.outcome) {
    case Outcome::Perfect:
      EXPECT_EQ(points, 2);
      EXPECT_EQ(Hit::sequence, 1);
      EXPECT_EQ(Globals::gameState, State::game);
      EXPECT_EQ(landedOn.transform().position().x, 0.0f);  // snapped under the block
      EXPECT_TRUE(round.scene().FindAll<game::Split>().empty());
      break;
    case Outcome::Partial:
      EXPECT_EQ(points, 1);
      EXPECT_EQ(Hit::sequence, 0);
      EXPECT_EQ(Globals::gameState, State::game);
      EXPECT_EQ(round.scene().FindAll<game::Split>().size(), 1u);
      EXPECT_NEAR(Player::GetScale(round.player().transform()), 1.0f - std::fabs(c.d), 1e-5f);
      break;
    case Outcome::Miss:
      EXPECT_EQ(points, 0);
      EXPECT_EQ(Globals::gameState, State::gameOver);
      EXPECT_TRUE(round.engine().log().Contains("Game Over!"));
      EXPECT_FALSE(round.player().GetComponent<eng::Rigidbody2D>()->isKinematic());
      break;
  }
  if (c.outcome != Outcome::Miss) {
    // The landed platform stopped and a new one, the block's next, waits one step higher.
    EXPECT_FALSE(landedOn.isMoving);
    EXPECT_NE(round.player().nextPlatform.Get(), &landedOn);
    EXPECT_FALSE(round.engine().log().Contains("Game Over!"));
  }
}

INSTANTIATE_TEST_SUITE_P(Distances, LandingByDistance,
                         testing::Values(DistanceCase{"Zero", 0.0f, Outcome::Perfect},
                                         DistanceCase{"JustInside", 0.0249f, Outcome::Perfect},
                                         DistanceCase{"JustInsideLeft", -0.0249f, Outcome::Perfect},
                                         // 0.025f lies slightly above 0.025; the threshold is compared in double.
                                         DistanceCase{"FloatNearestThreshold", 0.025f, Outcome::Partial},
                                         DistanceCase{"Half", 0.5f, Outcome::Partial},
                                         DistanceCase{"AlmostWidth", -0.999f, Outcome::Partial},
                                         DistanceCase{"EqualsWidth", 1.0f, Outcome::Miss},
                                         DistanceCase{"Beyond", -1.4f, Outcome::Miss}),
                         [](const testing::TestParamInfo<DistanceCase>& info) { return std::string(info.param.name); });

TEST(LandingStreak, PointsWideningAndRestartOfTheStreak) {
  gametest::Round round;
  round.Start();
  // A partial landing first, so that the block is narrower than 1 along one side and a widening shows.
  ASSERT_EQ(round.LandAt(0.3f), 1);

  std::vector<int> points;
  float widthBeforeSixth = 0.0f;
  eng::Ref<Platform> sixth;
  for (int n = 1; n <= 12; ++n) {
    if (n == 6) {
      sixth = &round.next();
      widthBeforeSixth = sixth->transform().localScale().x;
    }
    points.push_back(round.LandAt(0.0f));
    EXPECT_EQ(Hit::sequence, n);
    const float width = Player::GetScale(round.player().transform());
    if (n >= 6) EXPECT_FLOAT_EQ(round.player().GetNextHeight(), eng::Clamp01(width + 0.2f)) << n;
    else EXPECT_FLOAT_EQ(round.player().GetNextHeight(), width) << n;
    if (n == 6) {
      // The sixth landing was on a 0.7-wide platform: it grows by 0.2 while the next jump may start.
      EXPECT_NEAR(widthBeforeSixth, 0.7f, 1e-5f);
      EXPECT_TRUE(sixth->expandProcess);
      for (int i = 0; i < 60 && sixth.IsValid() && sixth->expandProcess; ++i) round.session().Frames(1);
      ASSERT_TRUE(sixth.IsValid());
      EXPECT_NEAR(sixth->transform().localScale().x, 0.9f, 1e-5f);
      EXPECT_NEAR(Player::GetScale(round.player().transform()), 0.9f, 1e-5f);  // the block grew with it
      EXPECT_FALSE(sixth->expandProcess);
    }
  }
  EXPECT_EQ(points, (std::vector<int>{2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4}));
  EXPECT_EQ(Globals::scoreLevel, 1 + 10 + 15 + 8);

  // Every platform widened back to 1: both remembered widths are full again.
  EXPECT_FLOAT_EQ(Platform::evenSize, 1.0f);
  EXPECT_FLOAT_EQ(Platform::oddSize, 1.0f);

  // A partial landing ends the streak; the next perfect one starts over at 2 points.
  EXPECT_EQ(round.LandAt(-0.2f), 1);
  EXPECT_EQ(Hit::sequence, 0);
  EXPECT_EQ(round.LandAt(0.0f), 2);
  EXPECT_EQ(Hit::sequence, 1);
  EXPECT_EQ(Globals::scoreTotal, Globals::scoreLevel);  // first launch: the total started at 0
}

TEST(LandingStreak, PartialCutBecomesTheNextHeightAndTheWidthTwoStepsUp) {
  gametest::Round round;
  round.Start();
  ASSERT_EQ(round.LandAt(0.35f), 1);
  EXPECT_NEAR(round.player().GetNextHeight(), 0.65f, 1e-5f);
  // One step up: the other parity, still full width.
  EXPECT_NEAR(round.next().transform().localScale().x, 1.0f, 1e-5f);
  ASSERT_EQ(round.LandAt(0.0f), 2);
  EXPECT_NEAR(round.player().height, 0.65f, 1e-5f);
  // Two steps up: the landed platform's parity, as wide as the cut block.
  EXPECT_NEAR(round.next().transform().localScale().x, 0.65f, 1e-5f);
}

TEST(LandingMiss, SavesTotalAndDigestAndTheBestOnlyWhenBeaten) {
  gametest::Round round;
  round.Start();
  eng::PreferencesStore& prefs = *round.engine().prefs();
  auto* board = Globals::leaderboard.Get();
  ASSERT_NE(board, nullptr);

  // A miss at score 0: total and digest saved, no new best, nothing reported.
  round.LandAt(1.5f);
  ASSERT_EQ(Globals::gameState, State::gameOver);
  EXPECT_EQ(prefs.GetInt("BestScore"), 0);
  EXPECT_EQ(prefs.GetInt("ScoreTotal"), 0);
  EXPECT_TRUE(board->reports().empty());
  const std::string salt = game::GameSettings::current.Salt();
  EXPECT_EQ(prefs.GetText("Hash"), game::Sys::MD5(salt + "0" + "0" + Globals::GetOpenedLevels()));
  round.RunUntilMenu();

  // Two perfect landings, then a miss: a new best of 4.
  round.Start();
  round.LandAt(0.0f);
  round.LandAt(0.0f);
  round.LandAt(-1.2f);
  EXPECT_EQ(Globals::scoreBest, 4);
  EXPECT_EQ(prefs.GetInt("BestScore"), 4);
  EXPECT_EQ(prefs.GetInt("ScoreTotal"), 4);
  EXPECT_EQ(prefs.GetText("Hash"), game::Sys::MD5(salt + "4" + "4" + "1000000000"));
  EXPECT_EQ(Globals::hash, prefs.GetText("Hash"));
  EXPECT_TRUE(Globals::CheckHash());
  EXPECT_EQ(Globals::menu->txt_newRecordValue->text(), "4");
  EXPECT_EQ(board->reports().size(), 1u);
  EXPECT_EQ(board->reports().back().score, 4);
  round.RunUntilMenu();

  // Equal to the best is no new best: the total grows, the best and the reports do not.
  round.Start();
  round.LandAt(0.0f);
  round.LandAt(0.0f);
  round.LandAt(1.2f);
  EXPECT_EQ(prefs.GetInt("BestScore"), 4);
  EXPECT_EQ(prefs.GetInt("ScoreTotal"), 8);
  EXPECT_EQ(board->reports().size(), 1u);
  EXPECT_EQ(prefs.GetText("Hash"), game::Sys::MD5(salt + "4" + "8" + "1000000000"));
}

TEST(LandingMiss, BlockFallsThroughTheStackAfterAMiss) {
  gametest::Round round;
  round.Start();
  round.LandAt(0.0f);
  const float y = round.player().transform().position().y;
  round.LandAt(1.3f);
  ASSERT_EQ(Globals::gameState, State::gameOver);
  round.session().Frames(25);  // 0.42 s, before the reset puts the block back
  // Collisions with the stack are off, so it drops below the platform it stood on.
  EXPECT_LT(round.player().transform().position().y, y - 0.5f);
}

}  // namespace
