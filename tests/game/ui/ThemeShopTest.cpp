// Theme shop: buying with points, choosing an open theme, the error sound, the unlock animation.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/store/PreferencesStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/Data.h"
#include "game/core/Globals.h"
#include "game/core/Progress.h"
#include "game/ui/GameMenu.h"
#include "game/ui/ScoreUI.h"
#include "game/ui/ThemeButton.h"
#include "tests/game/gameplay/RoundFixture.h"
#include "tests/game/ui/LaunchKit.h"

namespace {

using game::Globals;
using game::ThemeButton;

bool Shown(const eng::Ref<eng::GameObject>& object) { return object && object->activeSelf(); }
ThemeButton& Button(int id) { return *Globals::menu->themeButton[static_cast<size_t>(id)]; }

// The theme screen open, with `total` points to spend and the buttons refreshed for it.
struct Shop {
  explicit Shop(int total) {
    round.session().Frames(1);
    Globals::menu->scr_main->SetActive(false);
    Globals::menu->scr_levels->SetActive(true);
    Globals::scoreTotal = total;
    Globals::menu->CheckLevelButtonsState();
    round.session().Frames(1);
  }

  eng::PreferencesStore& prefs() { return *round.engine().prefs(); }

  // A press on the button's centre, released there in the next frame.
  void Tap(int id) {
    eng::UiSystem& ui = *round.engine().system<eng::UiSystem>();
    gametest::Tap(round, ui.ScreenCenterOf(Button(id).gameObject()));
  }

  eng::AudioSource& sound() { return *Button(1).asrc_btnSound; }

  gametest::Round round;
};

TEST(ThemeShop, BuyingWithExactlyThePriceOpensTheThemeInOneSavePoint) {
  const int price = 100;
  Shop shop(price);
  ASSERT_EQ(Button(1).price, price);
  ASSERT_EQ(Button(1).state, ThemeButton::kGreen);
  ASSERT_TRUE(Shown(Globals::menu->indicator_btnLevels));

  shop.Tap(1);
  EXPECT_EQ(Button(1).state, ThemeButton::kOpen);
  EXPECT_EQ(Globals::scoreTotal, 0);
  EXPECT_EQ(shop.prefs().GetInt("LevelID_1"), 1);
  EXPECT_EQ(shop.prefs().GetInt("ScoreTotal"), 0);
  EXPECT_EQ(shop.prefs().GetText("Hash"), game::Progress::Digest(&shop.prefs()));
  EXPECT_EQ(Globals::hash, shop.prefs().GetText("Hash"));
  EXPECT_EQ(Globals::scoreUI->levelsTotal->text(), "0");
  EXPECT_EQ(shop.sound().clip, Globals::data->snd_buySuccess);
  EXPECT_TRUE(shop.sound().isPlaying());
  // Bought, not applied; the open look is on at once, the count and marker wait for the refresh.
  EXPECT_EQ(Globals::themeID, 0);
  EXPECT_TRUE(Shown(Button(1).bgImage));
  EXPECT_FALSE(Shown(Button(1).lockClosed));
  EXPECT_FALSE(Button(1).txtPrice->gameObject().activeSelf());
  EXPECT_EQ(Globals::levelsOpened, 1);
  EXPECT_TRUE(Shown(Globals::menu->indicator_btnLevels));

  shop.round.session().Frames(30);  // past 0.4 s
  EXPECT_EQ(Globals::levelsOpened, 2);
  EXPECT_EQ(Globals::scoreUI->levelsOpened->text(), "2/10");
  EXPECT_FALSE(Shown(Globals::menu->indicator_btnLevels));
  EXPECT_FALSE(Shown(Button(1).lockOpened));
  EXPECT_TRUE(Shown(Globals::menu->scr_levels));
}

TEST(ThemeShop, TheUnlockAnimationGrowsAndFadesTheOpenLock) {
  Shop shop(100);
  eng::GameObject& lock = *Button(1).lockOpened;
  const float s0 = lock.transform().localScale().x;
  eng::Image& first = *lock.GetComponent<eng::Image>();
  eng::Image& glow = *lock.transform().GetChild(0)->gameObject().GetComponent<eng::Image>();
  Button(1).SwitchTheme();
  // First step at t = 0: full alpha and size.
  EXPECT_FLOAT_EQ(first.color.a, 1.0f);
  EXPECT_FLOAT_EQ(lock.transform().localScale().x, s0);
  float lastGlow = glow.color.a;
  float lastScale = s0;
  for (int frame = 0; frame < 12; ++frame) {  // 0.2 s
    shop.round.session().Frames(1);
    const float t = (frame + 1) / 60.0f / ThemeButton::kBuyAnimationLength;
    EXPECT_NEAR(first.color.a, 1.0f - t, 1e-3f);
    EXPECT_NEAR(lock.transform().localScale().x, s0 + 3.0f * s0 * t, 1e-3f);
    // Each step multiplies the glow's alpha by (1 - t): always below the lock's own.
    EXPECT_NEAR(glow.color.a, lastGlow * (1.0f - t), 1e-4f);
    EXPECT_LT(glow.color.a, first.color.a);
    EXPECT_GT(lock.transform().localScale().x, lastScale);
    lastGlow = glow.color.a;
    lastScale = lock.transform().localScale().x;
  }
  shop.round.session().Frames(20);
  EXPECT_FLOAT_EQ(first.color.a, 0.0f);
  EXPECT_FLOAT_EQ(lock.transform().localScale().x, 4.0f * s0);
  EXPECT_FALSE(lock.activeSelf());
}

TEST(ThemeShop, ARedButtonPlaysOnlyTheErrorSound) {
  Shop shop(99);
  ASSERT_EQ(Button(1).state, ThemeButton::kRed);
  const std::string hash = shop.prefs().GetText("Hash");
  shop.Tap(1);
  EXPECT_EQ(shop.sound().clip, Globals::data->snd_buyError);
  EXPECT_TRUE(shop.sound().isPlaying());
  EXPECT_EQ(Button(1).state, ThemeButton::kRed);
  EXPECT_EQ(Globals::scoreTotal, 99);
  EXPECT_EQ(shop.prefs().GetInt("LevelID_1"), 0);
  EXPECT_EQ(shop.prefs().GetText("Hash"), hash);
  EXPECT_EQ(Globals::themeID, 0);
  EXPECT_TRUE(Shown(Globals::menu->scr_levels));
}

TEST(ThemeShop, AStillGreenButtonThatIsNoLongerAffordableIsIgnoredSilently) {
  Shop shop(250);  // themes 1 (100) and 2 (150) both green
  ASSERT_EQ(Button(2).state, ThemeButton::kGreen);
  shop.Tap(1);
  ASSERT_EQ(Globals::scoreTotal, 150);
  shop.sound().Stop();
  Globals::scoreTotal = 149;  // as if another purchase had just spent more
  shop.Tap(2);
  EXPECT_FALSE(shop.sound().isPlaying());
  EXPECT_EQ(Button(2).state, ThemeButton::kGreen);
  EXPECT_EQ(Globals::scoreTotal, 149);
  EXPECT_EQ(shop.prefs().GetInt("LevelID_2"), 0);
}

TEST(ThemeShop, AnOpenThemeIsAppliedAndTheMenuComesBack) {
  Shop shop(0);
  shop.prefs().SetInt("LevelID_3", 1);
  Globals::menu->CheckLevelButtonsState();
  ASSERT_EQ(Button(3).state, ThemeButton::kOpen);
  shop.Tap(3);
  EXPECT_EQ(Globals::themeID, 3);
  EXPECT_EQ(shop.prefs().GetInt("LastTheme"), 3);
  EXPECT_FALSE(Shown(Globals::menu->scr_levels));
  EXPECT_TRUE(Shown(Globals::menu->scr_main));
}

TEST(ThemeShop, ChoosingAThemeMidAnimationStopsItWithoutItsRefresh) {
  Shop shop(100);
  shop.Tap(1);
  shop.round.session().Frames(5);
  eng::GameObject& lock = *Button(1).lockOpened;
  const float scale = lock.transform().localScale().x;
  ASSERT_TRUE(lock.activeSelf());
  Button(1).SwitchTheme();
  EXPECT_EQ(Globals::themeID, 1);
  EXPECT_TRUE(Shown(Globals::menu->scr_main));
  shop.round.session().Frames(40);
  // Left as the animation left it; no closing refresh ran.
  EXPECT_TRUE(lock.activeSelf());
  EXPECT_FLOAT_EQ(lock.transform().localScale().x, scale);
  EXPECT_EQ(Globals::levelsOpened, 1);
}

// A store that refuses the save point (a file the player may not write): the points stay, the
// theme stays locked, and the log says why. Runs in a child without root's right to write anything.
TEST(ThemeShop, APurchaseTheStoreRefusesKeepsThePoints) {
  gametest::Launches launches;
  launches.Next();
  launches.EditStore([](eng::PreferencesStore&) {});
  ASSERT_EQ(chmod(launches.prefsPath().c_str(), 0444), 0);
  ASSERT_EQ(chmod(std::filesystem::path(launches.prefsPath()).parent_path().c_str(), 0777), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(255);
    gametest::Round& round = launches.Next();
    round.session().Frames(1);
    Globals::scoreTotal = 100;
    Globals::menu->CheckLevelButtonsState();
    const std::string hash = Globals::hash;
    int failed = 0;
    // Without an error sound to play, a refused purchase plays nothing at all: the success sound
    // must not have started before the save failed.
    const eng::AudioClipPtr error = Globals::data->snd_buyError;
    Globals::data->snd_buyError = nullptr;
    Button(1).SwitchTheme();
    failed += Button(1).asrc_btnSound->isPlaying();
    Globals::data->snd_buyError = error;
    Button(1).SwitchTheme();
    failed += Globals::scoreTotal != 100;
    failed += Globals::hash != hash;
    failed += Globals::scoreUI->levelsTotal->text() != "100";
    failed += round.engine().prefs()->GetInt("LevelID_1") != 0;
    // Not open for a moment either (a tap would choose an unpaid theme), and it sounds refused.
    failed += Button(1).state != ThemeButton::kGreen;
    failed += Shown(Button(1).bgImage);
    failed += Button(1).asrc_btnSound->clip != Globals::data->snd_buyError;
    round.session().Frames(30);  // the closing refresh shows the theme as stored: affordable again
    failed += Button(1).state != ThemeButton::kGreen;
    bool warned = false;
    for (const auto& line : round.engine().log().Lines())
      warned = warned || line.text.find("Shop: theme 1 could not be saved") != std::string::npos;
    failed += !warned;
    _exit(failed);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (255: could not drop the rights)";
}

TEST(ThemeShop, OpenButtonsShowTheirThemesOwnBlockAndPanel) {
  Shop shop(0);
  for (int id = 0; id < game::GameMenu::kThemeCount; ++id) shop.prefs().SetInt(game::Progress::ThemeKey(id), 1);
  Globals::menu->CheckLevelButtonsState();
  for (int id = 0; id < game::GameMenu::kThemeCount; ++id) {
    SCOPED_TRACE(id);
    ThemeButton& button = Button(id);
    ASSERT_TRUE(Shown(button.bgImage));
    const auto* panel = button.bgImage->GetComponent<eng::Image>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->sprite, Globals::data->levelTheme[static_cast<size_t>(id)].bg);
    ASSERT_GT(button.bgImage->transform().childCount(), 0);
    const auto* block = button.bgImage->transform().GetChild(0)->gameObject().GetComponent<eng::Image>();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->sprite, Globals::data->levelTheme[static_cast<size_t>(id)].player);
    EXPECT_NE(panel->sprite, nullptr);
  }
}

TEST(ThemeShop, TheThemeScreenIsOpaque) {
  Shop shop(0);
  const auto* cover = Globals::menu->scr_levels->GetComponent<eng::Image>();
  ASSERT_NE(cover, nullptr);
  EXPECT_FLOAT_EQ(cover->color.a, 1.0f);
  eng::UiSystem& ui = *shop.round.engine().system<eng::UiSystem>();
  eng::Vec2 min, max;
  ui.ScreenRectOf(*Globals::menu->scr_levels, min, max);
  EXPECT_LE(min.x, 0.0f);
  EXPECT_LE(min.y, 0.0f);
  EXPECT_GE(max.x, static_cast<float>(shop.round.engine().device().screenWidth));
  EXPECT_GE(max.y, static_cast<float>(shop.round.engine().device().screenHeight));
}

}  // namespace

namespace {

// The refresh reads exactly "LevelID_0" to "LevelID_9": any value of 1 or more is open, and a
// button's look then follows the total against its price; a free theme counts as affordable.
TEST(ThemeShop, TheRefreshSetsEachLookTheOpenCountAndTheMarker) {
  struct Case {
    std::vector<std::pair<int, int>> flags;  // theme id, saved value
    int total;
    const char* looks;  // per button: r(ed), g(reen), o(pen)
    const char* count;
    bool marker;
  };
  const Case cases[] = {
      {{{0, 0}}, 0, "grrrrrrrrr", "0/10", true},
      {{{0, 1}}, 99, "orrrrrrrrr", "1/10", false},
      {{{0, 1}, {3, 2}, {5, -1}, {10, 1}}, 150, "oggorrrrrr", "2/10", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.looks);
    Shop shop(0);
    for (int i = 0; i <= 10; ++i) shop.prefs().SetInt(game::Progress::ThemeKey(i), 0);
    for (const auto& [id, value] : c.flags) shop.prefs().SetInt(game::Progress::ThemeKey(id), value);
    Globals::scoreTotal = c.total;
    Globals::menu->CheckLevelButtonsState();
    std::string looks;
    for (int i = 0; i < game::GameMenu::kThemeCount; ++i) looks += "rgo"[Button(i).state];
    EXPECT_EQ(looks, c.looks);
    EXPECT_EQ(Globals::scoreUI->levelsOpened->text(), c.count);
    EXPECT_EQ(Globals::levelsOpened, c.count[0] - '0');
    EXPECT_EQ(Shown(Globals::menu->indicator_btnLevels), c.marker);
  }
}

}  // namespace
