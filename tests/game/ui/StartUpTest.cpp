// Start-up: the first launch writes the defaults, later launches count, restore and test the digest.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/scene/Log.h"
#include "engine/ui/Text.h"
#include "game/core/GameSettings.h"
#include "game/core/Globals.h"
#include "game/core/Sys.h"
#include "game/ui/ButtonPlay.h"
#include "game/ui/GameMenu.h"
#include "game/ui/ScoreUI.h"
#include "game/ui/ThemeButton.h"
#include "tests/game/ui/LaunchKit.h"

namespace {

using game::Globals;

// Starts the game several times over one preferences store and checks what each start reads,
// writes, shows and logs. Launches::Next begins a launch on the store the previous one left, and
// EditStore changes that store in between. Most cases therefore launch once to get the defaults,
// edit them, launch again, and compare the store, Globals, the menu and the log. The stored digest
// ties the scores and theme flags together, so an edit to those needs a matching "Hash" unless the
// mismatch is the point.
bool Logged(eng::Engine& engine, eng::LogLevel level, const std::string& text) {
  for (const eng::LogLine& line : engine.log().Lines())
    if (line.level == level && line.text == text) return true;
  return false;
}

// Matches only at the start of a line, for messages whose ending does not matter to the test.
// Logged compares the whole text instead, so "Init: Cool" is not satisfied by "Init: Not Cool".
bool LoggedStartingWith(eng::Engine& engine, const std::string& prefix) {
  for (const eng::LogLine& line : engine.log().Lines())
    if (line.text.rfind(prefix, 0) == 0) return true;
  return false;
}

// An unset reference counts as not shown, the same as an inactive object.
bool Shown(const eng::Ref<eng::GameObject>& object) { return object && object->activeSelf(); }

game::ButtonPlay& PlayPress() { return *Globals::menu->btn_play->GetComponent<game::ButtonPlay>(); }

TEST(StartUp, FirstLaunchWritesEveryDefaultWithItsDigest) {
  gametest::Launches launches;
  gametest::Round& round = launches.Next();
  const eng::PreferencesStore& prefs = *round.engine().prefs();
  EXPECT_EQ(prefs.GetInt("SystemCounter"), 1);
  EXPECT_EQ(prefs.GetInt("RateCounter"), 1);
  EXPECT_EQ(prefs.GetInt("SoundVolume"), 1);
  EXPECT_EQ(prefs.GetInt("BestScore"), 0);
  EXPECT_EQ(prefs.GetInt("ScoreTotal"), 0);
  EXPECT_EQ(prefs.GetInt("LevelID_0"), 1);
  for (int i = 1; i < 10; ++i) {
    // The key itself is checked as well as the value, to prove that the 0 was written and is not
    // just what a missing key reads as.
    EXPECT_TRUE(prefs.HasKey("LevelID_" + std::to_string(i)));
    EXPECT_EQ(prefs.GetInt("LevelID_" + std::to_string(i)), 0);
  }
  EXPECT_FALSE(prefs.HasKey("LastTheme"));
  // The digest covers the salt, the best score, the total and ten flags in theme order, joined
  // without separators. Here both scores are 0 and only theme 0 is open, hence "1000000000".
  const std::string digest = game::Sys::MD5(game::GameSettings::current.Salt() + "0" + "0" + "1000000000");
  EXPECT_EQ(prefs.GetText("Hash"), digest);
  EXPECT_EQ(Globals::hash, digest);
  EXPECT_EQ(Globals::launchCounter, 1);
  EXPECT_EQ(Globals::levelsOpened, 1);
  EXPECT_EQ(Globals::scoreUI->levelsOpened->text(), "1/10");
  // The log has neither verdict on the digest, unlike the later launches, which start from a
  // stored one.
  EXPECT_FALSE(LoggedStartingWith(round.engine(), "Init:"));
  EXPECT_EQ(round.engine().time().targetFrameRate(), 60);
  EXPECT_FALSE(round.engine().device().screenSleepAllowed);
  // Theme 0 open, every other theme locked and too expensive, whatever the prices.
  ASSERT_EQ(Globals::menu->themeButton.size(), 10u);
  // State 2 is open, 1 locked but affordable, 0 locked and too expensive.
  EXPECT_EQ(Globals::menu->themeButton[0]->state, 2);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(Globals::menu->themeButton[static_cast<size_t>(i)]->state, 0) << i;
  EXPECT_FALSE(Shown(Globals::menu->scr_rateThisLabel));
  EXPECT_EQ(Globals::themeID, 0);
}

// Both counters rise by one per launch, and the third launch brings up the prompt. While it is
// open the play button is disabled, so a round cannot be started behind it.
TEST(StartUp, LaterLaunchesCountAndPromptForARatingAtTheThird) {
  gametest::Launches launches;
  launches.Next();
  gametest::Round& second = launches.Next();
  const eng::PreferencesStore& prefs2 = *second.engine().prefs();
  EXPECT_EQ(prefs2.GetInt("SystemCounter"), 2);
  EXPECT_EQ(prefs2.GetInt("RateCounter"), 2);
  EXPECT_EQ(Globals::launchCounter, 2);
  EXPECT_FALSE(Shown(Globals::menu->scr_rateThisLabel));
  EXPECT_TRUE(PlayPress().enabled());
  EXPECT_TRUE(Logged(second.engine(), eng::LogLevel::Warning, "Init: Cool"));
  // Searched by prefix, so a longer message with this beginning would also count as a rejected
  // digest.
  EXPECT_FALSE(LoggedStartingWith(second.engine(), "Init: Not Cool"));

  gametest::Round& third = launches.Next();
  EXPECT_EQ(third.engine().prefs()->GetInt("RateCounter"), 3);
  EXPECT_EQ(Globals::rateCounter, 3);
  EXPECT_TRUE(Shown(Globals::menu->scr_rateThisLabel));
  EXPECT_FALSE(PlayPress().enabled());
  // No answer: the prompt comes back at the next launch.
  launches.Next();
  EXPECT_TRUE(Shown(Globals::menu->scr_rateThisLabel));
}

TEST(StartUp, ANegativeRateCounterIsKeptAndNeverPrompts) {
  gametest::Launches launches;
  launches.Next();
  // Neither counter is part of the digest, so "Hash" can stay as it is. Giving them different
  // values shows that they are handled apart: the launch count goes from 7 to 8 while the rating
  // count stays at -1.
  launches.EditStore([](eng::PreferencesStore& s) {
    s.SetInt("RateCounter", -1);
    s.SetInt("SystemCounter", 7);
  });
  gametest::Round& round = launches.Next();
  EXPECT_EQ(round.engine().prefs()->GetInt("RateCounter"), -1);
  EXPECT_EQ(Globals::rateCounter, -1);
  EXPECT_EQ(Globals::launchCounter, 8);
  EXPECT_FALSE(Shown(Globals::menu->scr_rateThisLabel));
  EXPECT_TRUE(PlayPress().enabled());
}

TEST(StartUp, AStoredMuteStartsTheGameSilent) {
  gametest::Launches launches;
  launches.Next();
  // The first launch stored 1 here, so the silence can only come from this edit.
  launches.EditStore([](eng::PreferencesStore& s) { s.SetInt("SoundVolume", 0); });
  gametest::Round& round = launches.Next();
  EXPECT_EQ(Globals::soundVolume, 0);
  EXPECT_FLOAT_EQ(round.engine().system<eng::AudioSystem>()->ListenerVolume(), 0.0f);
  EXPECT_TRUE(Shown(Globals::menu->btn_soundOff));
  EXPECT_FALSE(Shown(Globals::menu->btn_soundOn));
}

TEST(StartUp, ScoresAndThemeAreRestoredBeforeTheFirstFrame) {
  gametest::Launches launches;
  launches.Next();
  launches.EditStore([](eng::PreferencesStore& s) {
    s.SetInt("BestScore", 57);
    s.SetInt("ScoreTotal", 400);
    s.SetInt("LevelID_3", 1);
    s.SetInt("LastTheme", 3);
    // The digest is rewritten for the edited values, or the launch would reset the progress under
    // test. Flags 0 and 3 are set, giving "1001000000" and two open themes. "LastTheme" is not
    // part of it.
    s.SetText("Hash", game::Sys::MD5(game::GameSettings::current.Salt() + "57" + "400" + "1001000000"));
  });
  gametest::Round& round = launches.Next();
  EXPECT_TRUE(Logged(round.engine(), eng::LogLevel::Warning, "Init: Cool"));
  EXPECT_EQ(Globals::scoreBest, 57);
  EXPECT_EQ(Globals::scoreTotal, 400);
  EXPECT_EQ(Globals::themeID, 3);
  EXPECT_EQ(Globals::levelsOpened, 2);
  // No frame has run yet: the score labels were written at start-up all the same.
  EXPECT_EQ(round.engine().frame(), -1);
  EXPECT_EQ(Globals::scoreLabel->text(), "0");
  EXPECT_EQ(Globals::scoreUI->labelTotal->text(), "400");
  EXPECT_EQ(Globals::scoreUI->levelsTotal->text(), "400");
  EXPECT_EQ(Globals::scoreUI->levelsOpened->text(), "2/10");
  EXPECT_EQ(Globals::menu->themeButton[3]->state, 2);
}

// Uses two edits. The first opens theme 2 with a matching digest, so that there is consistent
// progress to lose. The second changes the best score alone, which leaves the stored digest
// describing a best score of 0 instead of 9999.
TEST(StartUp, ATamperedBestScoreResetsProgressButKeepsTheTheme) {
  gametest::Launches launches;
  launches.Next();
  launches.EditStore([](eng::PreferencesStore& s) {
    s.SetInt("LevelID_2", 1);
    s.SetInt("LastTheme", 2);
    s.SetText("Hash", game::Sys::MD5(game::GameSettings::current.Salt() + "0" + "0" + "1010000000"));
  });
  launches.Next();
  launches.EditStore([](eng::PreferencesStore& s) { s.SetInt("BestScore", 9999); });
  gametest::Round& round = launches.Next();
  const eng::PreferencesStore& prefs = *round.engine().prefs();
  EXPECT_TRUE(Logged(round.engine(), eng::LogLevel::Warning, "Init: Not Cool"));
  EXPECT_FALSE(Logged(round.engine(), eng::LogLevel::Warning, "Init: Cool"));
  EXPECT_EQ(Globals::scoreBest, 0);
  EXPECT_EQ(Globals::scoreTotal, 0);
  EXPECT_EQ(prefs.GetInt("BestScore"), 0);
  EXPECT_EQ(prefs.GetInt("LevelID_0"), 1);
  EXPECT_EQ(prefs.GetInt("LevelID_2"), 0);
  // The reset also stores a digest for the default values. Without it the following launch would
  // find another mismatch and reset again.
  EXPECT_EQ(prefs.GetText("Hash"), game::Sys::MD5(game::GameSettings::current.Salt() + "0" + "0" + "1000000000"));
  EXPECT_EQ(Globals::levelsOpened, 1);
  EXPECT_EQ(Globals::scoreUI->levelsOpened->text(), "1/10");
  // The theme restored from "LastTheme" stays, even though it is locked again.
  EXPECT_EQ(Globals::themeID, 2);
  EXPECT_EQ(prefs.GetInt("LastTheme"), 2);
  // And the next launch is cool again.
  gametest::Round& after = launches.Next();
  EXPECT_TRUE(Logged(after.engine(), eng::LogLevel::Warning, "Init: Cool"));
}

// Theme ids run from 0 to 9, so 42 names no theme. The fallback is also written back to the store,
// which keeps the bad value from returning at the next launch.
TEST(StartUp, ADamagedLastThemeFallsBackToTheFirstTheme) {
  gametest::Launches launches;
  launches.Next();
  launches.EditStore([](eng::PreferencesStore& s) { s.SetInt("LastTheme", 42); });
  gametest::Round& round = launches.Next();
  EXPECT_EQ(Globals::themeID, 0);
  EXPECT_EQ(round.engine().prefs()->GetInt("LastTheme"), 0);
  EXPECT_TRUE(LoggedStartingWith(round.engine(), "Theme 42"));
  // Runs the game for a few frames on the fallback theme, since the checks above look only at
  // start-up.
  round.session().Frames(5);
}

}  // namespace
