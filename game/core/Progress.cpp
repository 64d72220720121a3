#include "game/core/Progress.h"

#include "engine/scene/Engine.h"
#include "engine/store/PreferencesStore.h"
#include "game/core/GameSettings.h"
#include "game/core/Globals.h"
#include "game/core/Sys.h"

namespace game {

std::string Progress::ThemeKey(int themeId) { return "LevelID_" + std::to_string(themeId); }

std::string Progress::OpenedLevels(const eng::PreferencesStore* prefs) {
  std::string text;
  for (int i = 0; i < kThemeCount; ++i) text += std::to_string(prefs ? prefs->GetInt(ThemeKey(i)) : 0);
  return text;
}

std::string Progress::DigestText(const eng::PreferencesStore* prefs) {
  return GameSettings::current.Salt() + std::to_string(Globals::scoreBest) + std::to_string(Globals::scoreTotal) +
         OpenedLevels(prefs);
}

std::string Progress::Digest(const eng::PreferencesStore* prefs) { return Sys::MD5(DigestText(prefs)); }

void Progress::StoreDigest(eng::PreferencesStore& prefs) {
  Globals::hash = Digest(&prefs);
  prefs.SetText("Hash", Globals::hash);
}

void Progress::WriteDefaultThemeKeys(eng::PreferencesStore& prefs) {
  prefs.SetInt(ThemeKey(0), 1);
  for (int i = 1; i < kThemeCount; ++i) prefs.SetInt(ThemeKey(i), 0);
}

eng::PreferencesStore* Progress::Store() { return Globals::sceneEngine ? Globals::sceneEngine->prefs() : nullptr; }

bool Progress::SaveRoundEnd(bool newBest) {
  eng::PreferencesStore* prefs = Store();
  if (!prefs) {
    Globals::hash = Digest(nullptr);
    return false;
  }
  auto group = prefs->BeginGroup();
  if (newBest) prefs->SetInt("BestScore", Globals::scoreBest);
  prefs->SetInt("ScoreTotal", Globals::scoreTotal);
  StoreDigest(*prefs);
  return group.Commit();
}

bool Progress::SaveReset() {
  Globals::scoreBest = 0;
  Globals::scoreTotal = 0;
  eng::PreferencesStore* prefs = Store();
  if (!prefs) {
    Globals::hash = Digest(nullptr);
    return false;
  }
  auto group = prefs->BeginGroup();
  prefs->SetInt("BestScore", 0);
  prefs->SetInt("ScoreTotal", 0);
  WriteDefaultThemeKeys(*prefs);
  StoreDigest(*prefs);
  return group.Commit();
}

bool Progress::SaveThemePurchase(int themeId) {
  eng::PreferencesStore* prefs = Store();
  if (!prefs) {
    Globals::hash = Digest(nullptr);
    return false;
  }
  auto group = prefs->BeginGroup();
  prefs->SetInt(ThemeKey(themeId), 1);
  prefs->SetInt("ScoreTotal", Globals::scoreTotal);
  StoreDigest(*prefs);
  return group.Commit();
}

}  // namespace game
