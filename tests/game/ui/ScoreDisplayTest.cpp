// Score labels, their fades and the floating +N labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/Data.h"
#include "game/core/GameController.h"
#include "game/core/Globals.h"
#include "game/ui/GameMenu.h"
#include "game/ui/Plus1.h"
#include "game/ui/ScoreUI.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace {

using game::Globals;
using game::ScoreUI;

ScoreUI& Score() { return *Globals::scoreUI; }

// Starts a fade on round control, as the game does.
void StartFade(eng::Routine routine) { Globals::gc->StartRoutine(std::move(routine)); }

std::vector<game::Plus1*> Labels(gametest::Round& round) { return round.scene().FindAll<game::Plus1>(); }

TEST(ScoreDisplay, SetScoreWritesTheRoundScoreAndBothTotals) {
  gametest::Round round;
  Globals::scoreTotal = 230;
  Score().SetScore(4);
  EXPECT_EQ(Globals::scoreLabel->text(), "4");
  EXPECT_EQ(Score().labelTotal->text(), "230");
  EXPECT_EQ(Score().levelsTotal->text(), "230");
  round.Start();
  EXPECT_EQ(Globals::scoreLabel->text(), "0");
}

TEST(ScoreDisplay, ShowBestWritesTheBestWithTwoBlanks) {
  gametest::Round round;
  round.session().Frames(1);
  Globals::scoreBest = 12;
  StartFade(Score().ShowBest());
  EXPECT_TRUE(Score().labelBest->gameObject().activeSelf());
  EXPECT_EQ(Score().labelBest->text(), "BEST  12");
  EXPECT_FLOAT_EQ(Score().labelBest->color.a, 0.0f);
}

// Each fade: the label it moves, its length, its direction, and whether it hides the label.
struct FadeCase {
  const char* name;
  eng::Routine (ScoreUI::*fade)();
  eng::Ref<eng::Text> ScoreUI::*label;  // null member: the round-score label
  float duration;
  bool in;
};

eng::Text& LabelOf(const FadeCase& c) { return c.label ? *(Score().*c.label) : *Globals::scoreLabel; }

TEST(ScoreDisplay, FadesEndExactlyAtTheirEndAlphaAndHideOneFrameLater) {
  const FadeCase cases[] = {
      {"Show", &ScoreUI::Show, nullptr, 0.2f, true},
      {"Hide", &ScoreUI::Hide, nullptr, 0.2f, false},
      {"ShowMain", &ScoreUI::ShowMain, &ScoreUI::labelTotal, 0.4f, true},
      {"HideMain", &ScoreUI::HideMain, &ScoreUI::labelTotal, 0.4f, false},
      {"ShowBest", &ScoreUI::ShowBest, &ScoreUI::labelBest, 0.6f, true},
      {"HideBest", &ScoreUI::HideBest, &ScoreUI::labelBest, 0.4f, false},
  };
  for (const FadeCase& c : cases) {
    gametest::Round round;
    round.session().Frames(1);
    eng::Text& label = LabelOf(c);
    label.gameObject().SetActive(true);
    label.color.a = 0.5f;
    StartFade((Score().*c.fade)());
    // The first step writes the start alpha at once, whatever the alpha was.
    EXPECT_FLOAT_EQ(label.color.a, c.in ? 0.0f : 1.0f) << c.name;
    // Long frames (within the clock's 1/3 s limit): each covers 55 % of the fade.
    const float dt = c.duration * 0.55f;
    round.session().Frames(1, dt);
    EXPECT_NEAR(label.color.a, c.in ? 0.55f : 0.45f, 1e-4f) << c.name;
    round.session().Frames(1, dt);
    EXPECT_EQ(label.color.a, c.in ? 1.0f : 0.0f) << c.name;
    EXPECT_TRUE(label.gameObject().activeSelf()) << c.name;
    round.session().Frames(1, dt);
    EXPECT_EQ(label.gameObject().activeSelf(), c.in) << c.name;
    EXPECT_EQ(label.color.a, c.in ? 1.0f : 0.0f) << c.name;
  }
}

TEST(ScoreDisplay, TheIconFadesWithTheTotalButFasterAndKeepsItsObject) {
  gametest::Round round;
  round.session().Frames(1);
  eng::Image& icon = *Score().icon;
  StartFade(Score().ShowMain());
  EXPECT_FLOAT_EQ(icon.color.a, 0.0f);
  round.session().Frames(1, 0.2f);  // t = 0.5 for the label, 0.6665 for the icon
  EXPECT_NEAR(Score().labelTotal->color.a, 0.5f, 1e-4f);
  EXPECT_NEAR(icon.color.a, 0.5f * 1.333f, 1e-4f);
  round.session().Frames(1, 0.12f);  // label at 0.8: the icon is already there
  EXPECT_EQ(icon.color.a, 1.0f);
  StartFade(Score().HideMain());
  round.session().Frames(3, 0.25f);
  EXPECT_FALSE(Score().labelTotal->gameObject().activeSelf());
  EXPECT_TRUE(icon.gameObject().activeSelf());
  EXPECT_EQ(icon.color.a, 0.0f);
}

TEST(ScoreDisplay, ALandingWorthThreeSpawnsTwoRisingLabelsThatGoAfterAboutFourTenths) {
  gametest::Round round;
  round.Start();
  Score().SetScore(12);
  Score().CreatePlus1Effect(3);
  std::vector<game::Plus1*> labels = Labels(round);
  ASSERT_EQ(labels.size(), 2u);
  eng::GameObject& small = labels[0]->gameObject();
  eng::GameObject& big = labels[1]->gameObject();
  EXPECT_EQ(small.GetComponent<eng::Text>()->text(), "+3");
  EXPECT_EQ(big.GetComponent<eng::Text>()->text(), "+3");
  EXPECT_EQ(small.transform().parent(), Score().labelTotal->transform().parent());
  EXPECT_EQ(big.transform().parent(), Globals::scoreLabel->transform().parent());
  EXPECT_EQ(small.transform().localScale(), eng::Vec3(0.35f));
  EXPECT_EQ(big.transform().localScale(), eng::Vec3(1.0f));
  const eng::Vec3 at = Score().labelTotal->transform().position();
  EXPECT_NEAR(small.transform().position().x, at.x, 1e-2f);
  EXPECT_NEAR(small.transform().position().y, at.y, 1e-2f);
  const float scoreWidth = Globals::scoreLabel->GetComponent<eng::RectTransform>()->size().x;
  EXPECT_GT(scoreWidth, 0.0f);
  EXPECT_FLOAT_EQ(big.transform().localPosition().x, scoreWidth * 0.5f + 10.0f);

  const float startY = small.GetComponent<eng::RectTransform>()->anchoredPosition().y;
  round.session().Frames(12);  // 0.2 s
  ASSERT_EQ(Labels(round).size(), 2u);
  EXPECT_NEAR(small.GetComponent<eng::RectTransform>()->anchoredPosition().y - startY, 18.0f, 0.1f);
  EXPECT_NEAR(small.GetComponent<eng::Text>()->color.a, 0.5f, 1e-3f);
  round.session().Frames(10);  // 0.367 s
  EXPECT_EQ(Labels(round).size(), 2u);
  round.session().Frames(4);  // 0.433 s
  EXPECT_EQ(Labels(round).size(), 0u);
}

// On the reference screen canvas units are pixels, so screen rectangles read as canvas units.
TEST(ScoreDisplay, TheBigLabelStartsTenUnitsRightOfTheScoreAndTheSmallOneReadsBesideTheTotal) {
  for (const int score : {7, 12, 1234}) {
    SCOPED_TRACE(score);
    gametest::Round round;
    round.Start();
    Score().SetScore(score);
    Score().CreatePlus1Effect(3);
    std::vector<game::Plus1*> labels = Labels(round);
    ASSERT_EQ(labels.size(), 2u);
    eng::UiSystem& ui = *round.engine().system<eng::UiSystem>();
    eng::Vec2 scoreMin, scoreMax, bigMin, bigMax, smallMin, smallMax, totalMin, totalMax;
    ui.ScreenRectOf(Globals::scoreLabel->gameObject(), scoreMin, scoreMax);
    ui.ScreenRectOf(labels[1]->gameObject(), bigMin, bigMax);
    ui.ScreenRectOf(labels[0]->gameObject(), smallMin, smallMax);
    ui.ScreenRectOf(Score().labelTotal->gameObject(), totalMin, totalMax);
    // Left-aligned from its left edge: the text begins 10 units past the score's last digit.
    EXPECT_NEAR(bigMin.x - scoreMax.x, 10.0f, 0.5f);
    EXPECT_EQ(labels[1]->GetComponent<eng::Text>()->alignment, eng::TextAlign::Left);
    // Readable: at least 45 units of type after the 0.35 scale, right-aligned with the total's
    // digits and wholly below them, so neither covers the other.
    const eng::Text& small = *labels[0]->GetComponent<eng::Text>();
    EXPECT_GE(small.fontSize * labels[0]->transform().localScale().x, 45.0f);
    EXPECT_EQ(small.alignment, eng::TextAlign::Right);
    EXPECT_NEAR(smallMax.x, totalMax.x, 0.5f);
    EXPECT_LT(smallMax.y, (totalMin.y + totalMax.y) * 0.5f - 20.0f);
    EXPECT_GT(smallMin.y, 0.0f);
  }
}

// Escape during a round puts the exit screen over the game: the floating labels, frozen with the
// round, must stay beneath its shade like the score labels they come from.
TEST(ScoreDisplay, TheFloatingLabelsDrawBeneathEveryMenuScreen) {
  gametest::Round round;
  round.Start();
  Score().CreatePlus1Effect(2);
  Globals::menu->ShowExit(true);
  round.session().Frames(2);
  const std::vector<game::Plus1*> labels = Labels(round);
  ASSERT_EQ(labels.size(), 2u);
  const game::GameMenu& menu = *Globals::menu;
  for (const game::Plus1* label : labels) {
    const eng::Transform& t = label->transform();
    for (const auto* screen :
         {&menu.scr_main, &menu.scr_levels, &menu.scr_exit, &menu.scr_rateThisLabel, &menu.scr_leaderboard}) {
      ASSERT_TRUE(*screen);
      EXPECT_EQ((*screen)->transform().parent(), t.parent());
      EXPECT_LT(t.GetSiblingIndex(), (*screen)->transform().GetSiblingIndex()) << (*screen)->name();
    }
  }
  Globals::menu->ShowExit(false);
}

TEST(ScoreDisplay, AHalfOpaqueLabelLivesAboutTwoTenths) {
  gametest::Round round;
  round.Start();
  Globals::data->plus1effect->GetComponent<eng::Text>()->color.a = 0.5f;
  Globals::data->plus1effectBig->GetComponent<eng::Text>()->color.a = 0.5f;
  Score().CreatePlus1Effect(1);
  ASSERT_EQ(Labels(round).size(), 2u);
  round.session().Frames(10);  // 0.167 s
  EXPECT_EQ(Labels(round).size(), 2u);
  round.session().Frames(4);  // 0.233 s
  EXPECT_EQ(Labels(round).size(), 0u);
}

TEST(ScoreDisplay, ARoundShowsTheLabelsAndItsEndHidesThem) {
  gametest::Round round;
  round.Start();
  round.session().Frames(40);
  EXPECT_TRUE(Globals::scoreLabel->gameObject().activeSelf());
  EXPECT_EQ(Globals::scoreLabel->color.a, 1.0f);
  EXPECT_TRUE(Score().labelTotal->gameObject().activeSelf());
  EXPECT_TRUE(Score().labelBest->gameObject().activeSelf());
  EXPECT_EQ(round.LandAt(0.0f), 2);
  // A scoring landing fades the best line out.
  round.session().Frames(30);
  EXPECT_FALSE(Score().labelBest->gameObject().activeSelf());
  round.LandAt(-1.7f);
  round.RunUntilMenu();
  EXPECT_FALSE(Score().labelTotal->gameObject().activeSelf());
  EXPECT_FALSE(Globals::scoreLabel->gameObject().activeSelf());
}

}  // namespace
