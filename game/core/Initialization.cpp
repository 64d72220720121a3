/*
 * Brings a launch from the stored values to a playable menu. Awake chooses one of two paths by
 * whether the launch counter exists in the store: the first writes defaults, the other restores
 * and verifies what was saved. Both fill the statics in Globals, update the menu and finish by
 * telling Progress which total counts as loaded. Globals must have woken before, because the
 * level, the score labels and the store used by Progress are reached through it.
 */
#include "game/core/Initialization.h"

#include <string>

#include "engine/scene/CloneMap.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/store/PreferencesStore.h"
#include "engine/ui/Text.h"
#include "game/core/Globals.h"
#include "game/core/Progress.h"
#include "game/core/Sys.h"
#include "game/ui/ButtonPlay.h"
#include "game/ui/GameMenu.h"
#include "game/ui/ScoreUI.h"
#include "game/ui/ThemeButton.h"
#include "game/world/Level.h"

namespace game {

void Initialization::Awake() {
  engine().time().setTargetFrameRate(60);
  engine().device().screenSleepAllowed = false;
  eng::PreferencesStore* prefs = engine().prefs();
  if (!prefs) {
    engine().log().Warning("Start-up: no preferences store; progress will not be kept");
    Progress::MarkLoaded();
    return;
  }
  // The key's presence decides, not its value.
  if (prefs->HasKey("SystemCounter")) LaterLaunch();
  else FirstLaunch();
}

void Initialization::LaterLaunch() {
  eng::PreferencesStore& prefs = *engine().prefs();
  Globals::launchCounter = Sys::SaturatingAdd(prefs.GetInt("SystemCounter"), 1);
  prefs.SetInt("SystemCounter", Globals::launchCounter);

  Globals::rateCounter = prefs.GetInt("RateCounter");
  // A negative counter is left as it is and brings no prompt. Otherwise the first launch stores 1,
  // the second makes it 2, which is not above the limit of 2, and the third makes it 3 and shows
  // the prompt.
  if (Globals::rateCounter >= 0) {
    Globals::rateCounter = Sys::SaturatingAdd(Globals::rateCounter, 1);
    prefs.SetInt("RateCounter", Globals::rateCounter);
    if (Globals::rateCounter > kRatePromptAfter && gameMenu) {
      // The play control is switched off while the prompt is being offered.
      if (gameMenu->btn_play)
        if (auto* press = gameMenu->btn_play->GetComponent<ButtonPlay>()) press->setEnabled(false);
      if (gameMenu->scr_rateThisLabel) gameMenu->scr_rateThisLabel->SetActive(true);
    }
  }

  if (Globals::level) {
    // The one panel present now is both the bottom and the newest panel.
    Globals::level->firstBgElem = Globals::level->lastBgElem;
    Globals::level->ChangeTheme(prefs.GetInt("LastTheme"));
  }

  Globals::soundVolume = prefs.GetInt("SoundVolume");
  if (gameMenu) gameMenu->MuteSound(Globals::soundVolume < 1);

  Globals::scoreLevel = 0;
  // Best score and total have to be in place before CheckHash, which computes the digest from
  // them.
  Globals::scoreBest = prefs.GetInt("BestScore");
  Globals::scoreTotal = prefs.GetInt("ScoreTotal");
  if (Globals::scoreUI) Globals::scoreUI->SetScore(Globals::scoreLevel);

  Globals::hash = prefs.GetText("Hash");
  if (Globals::CheckHash()) {
    engine().log().Warning("Init: Cool");
  } else {
    engine().log().Warning("Init: Not Cool");
    Globals::Crash();
  }
  // Comes after the check, so the base is the accepted total, or 0 when the progress was reset.
  Progress::MarkLoaded();

  // Also after the check, so that the buttons are refreshed after a possible reset of the theme
  // keys.
  if (gameMenu) gameMenu->CheckLevelButtonsState();
}

void Initialization::FirstLaunch() {
  eng::PreferencesStore& prefs = *engine().prefs();
  // The defaults and their digest land together or not at all.
  eng::PreferencesStore::Group group = prefs.BeginGroup();
  // Part of the group on purpose: if the commit fails, this key is not kept either, and the next
  // launch counts as a first launch again.
  prefs.SetInt("SystemCounter", 1);
  Globals::launchCounter = 1;
  prefs.SetInt("RateCounter", 1);
  Globals::rateCounter = 1;
  Globals::soundVolume = 1;
  prefs.SetInt("SoundVolume", 1);
  Globals::scoreLevel = 0;
  Globals::scoreBest = 0;
  prefs.SetInt("BestScore", 0);
  Globals::scoreTotal = 0;
  prefs.SetInt("ScoreTotal", 0);
  if (Globals::scoreUI) Globals::scoreUI->SetScore(0);
  if (gameMenu) gameMenu->MuteSound(false);
  Progress::WriteDefaultThemeKeys(prefs);

  Globals::levelsOpened = 1;
  if (Globals::scoreUI && Globals::scoreUI->levelsOpened)
    Globals::scoreUI->levelsOpened->setText(std::to_string(Globals::levelsOpened) + "/10");
  if (gameMenu) {
    // Bounded by the button list as well, which may hold fewer entries than there are themes;
    // empty entries are skipped.
    for (int i = 0; i < GameMenu::kThemeCount && i < static_cast<int>(gameMenu->themeButton.size()); ++i) {
      ThemeButton* button = gameMenu->themeButton[static_cast<size_t>(i)].Get();
      if (!button) continue;
      if (prefs.GetInt(Progress::ThemeKey(i)) < 1) button->SetRed();
      else button->SetOpen();
    }
  }
  // The digest covers both scores and reads the theme keys back from the store, so it has to
  // follow all of those writes.
  Progress::StoreDigest(prefs);
  Progress::MarkLoaded();
  if (!group.Commit()) engine().log().Warning("Start-up: the first-launch defaults could not be saved");
}

void Initialization::Remap(const eng::CloneMap& map) { map(gameMenu); }

}  // namespace game
