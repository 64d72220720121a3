/*
 * Answers Escape and the menu buttons by switching screen objects on and off, and keeps the
 * counters in Globals in step with the stored preferences. Update handles one screen per key
 * press, testing the exit screen last. A rate answer leaves the prompt up; CloseRatePrompt has to
 * follow it. CheckLevelButtonsState reads the stored theme flags and the running total, then
 * passes the outcome to the buttons, the marker and the open count.
 */
#include "game/ui/GameMenu.h"

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/scene/CloneMap.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/store/PreferencesStore.h"
#include "engine/ui/Text.h"
#include "game/core/GameSettings.h"
#include "game/core/Globals.h"
#include "game/core/Progress.h"
#include "game/core/State.h"
#include "game/core/Sys.h"
#include "game/ui/ButtonPlay.h"
#include "game/ui/ScoreUI.h"
#include "game/ui/ThemeButton.h"

namespace game {

namespace {

bool IsShown(const eng::Ref<eng::GameObject>& screen) { return screen && screen->activeSelf(); }

void SetShown(const eng::Ref<eng::GameObject>& screen, bool shown) {
  if (screen) screen->SetActive(shown);
}

}  // namespace

void GameMenu::Update() {
  if (!engine().input().GetKeyDown(eng::Key::Escape)) return;
  if (IsShown(scr_levels)) {
    CloseThemeScreen();
  } else if (IsShown(scr_leaderboard)) {
    SetShown(scr_leaderboard, false);
    SetShown(scr_main, true);
  } else if (IsShown(scr_rateThisLabel)) {
    // Leaving the prompt with Escape counts as the answer "later", so the counter restarts at 0.
    RateThis_Later();
    CloseRatePrompt();
  } else {
    ShowExit(!IsShown(scr_exit));
  }
}

void GameMenu::CloseThemeScreen() {
  SetShown(scr_levels, false);
  SetShown(scr_main, true);
}

void GameMenu::ShowExit(bool state) {
  if (state) {
    // Both old values are recorded before anything changes. Opening twice in a row would record
    // the hidden main screen and State::exit as the state to return to, so each opening needs its
    // own close.
    mainOldState_ = IsShown(scr_main);
    SetShown(scr_main, false);
    SetShown(scr_exit, true);
    oldGameState_ = Globals::gameState;
    Globals::gameState = State::exit;
  } else {
    SetShown(scr_main, mainOldState_);
    SetShown(scr_exit, false);
    Globals::gameState = oldGameState_;
  }
  // Closing sets a fixed time scale, unlike the main screen and the game state, which return to
  // what they were.
  engine().time().setTimeScale(static_cast<float>(Sys::BoolToInt(!state)));
}

void GameMenu::MuteSound(bool val) {
  const int volume = val ? 0 : 1;
  if (auto* audio = engine().system<eng::AudioSystem>()) audio->SetListenerVolume(static_cast<float>(volume));
  Globals::soundVolume = volume;
  SetShown(btn_soundOn, !val);
  SetShown(btn_soundOff, val);
  if (eng::PreferencesStore* prefs = engine().prefs()) prefs->SetInt("SoundVolume", volume);
}

void GameMenu::Quit() { engine().Quit(); }

namespace {

void StoreRateCounter(eng::Engine& engine, int value) {
  if (eng::PreferencesStore* prefs = engine.prefs()) prefs->SetInt("RateCounter", value);
  Globals::rateCounter = value;
}

}  // namespace

void GameMenu::RateThis_Rate() {
  // Rating and refusing both store -1. It is written before the link opens, so the counter is
  // already set when another application takes the screen.
  StoreRateCounter(engine(), -1);
  engine().device().OpenUri(GameSettings::current.storeUrl);
}

void GameMenu::RateThis_Later() { StoreRateCounter(engine(), 0); }

void GameMenu::RateThis_Never() { StoreRateCounter(engine(), -1); }

void GameMenu::CloseRatePrompt() {
  SetShown(scr_rateThisLabel, false);
  if (btn_play)
    if (auto* press = btn_play->GetComponent<ButtonPlay>()) press->setEnabled(true);
}

void GameMenu::CheckLevelButtonsState() {
  // Counted afresh on each call, so repeated refreshes do not add up.
  Globals::levelsOpened = 0;
  bool affordable = false;
  const eng::PreferencesStore* prefs = engine().prefs();
  for (int i = 0; i < kThemeCount; ++i) {
    // Without a store each flag reads 0, and the themes show by price alone.
    const int flag = prefs ? prefs->GetInt(Progress::ThemeKey(i)) : 0;
    if (flag >= 1) ++Globals::levelsOpened;
    ThemeButton* button =
        i < static_cast<int>(themeButton.size()) ? themeButton[static_cast<size_t>(i)].Get() : nullptr;
    // The flag was counted above, so a theme without a button still adds to the open count.
    if (!button) continue;
    // An open theme is never judged by price. With a total of 50, a price of 50 is affordable and
    // 51 is not.
    if (Sys::IntToBool(flag)) {
      button->SetOpen();
    } else if (Globals::scoreTotal < button->price) {
      button->SetRed();
    } else {
      button->SetGreen();
      affordable = true;
    }
  }
  SetShown(indicator_btnLevels, affordable);
  // The 10 is written out here and must change together with kThemeCount.
  if (Globals::scoreUI && Globals::scoreUI->levelsOpened)
    Globals::scoreUI->levelsOpened->setText(std::to_string(Globals::levelsOpened) + "/10");
}

void GameMenu::Remap(const eng::CloneMap& map) {
  map(scr_main);
  map(scr_levels);
  map(scr_exit);
  map(scr_rateThisLabel);
  map(scr_leaderboard);
  map(lab_newRecord);
  map(txt_newRecordValue);
  map(btn_play);
  map(btn_soundOn);
  map(btn_soundOff);
  map(indicator_btnLevels);
  for (auto& button : themeButton) map(button);
}

}  // namespace game
