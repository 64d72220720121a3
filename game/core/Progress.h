#pragma once
#include <string>

namespace eng {
class PreferencesStore;
}

namespace game {

// The save points of the guarded progress (best score, total, open themes) and the digest that
// guards them. Each save point writes its keys and the new "Hash" as one atomic group of the store,
// so a crash half-way leaves either the old or the new values, always with a matching digest.
class Progress {
 public:
  static constexpr int kThemeCount = 10;

  // "LevelID_" followed by the theme id in decimal.
  static std::string ThemeKey(int themeId);
  // The value of each theme key 0 to 9 in decimal, concatenated ("1000000000": only theme 0 open).
  static std::string OpenedLevels(const eng::PreferencesStore* prefs);
  // Salt + best + total + open-themes text, from Globals and the store as they are now.
  // A null store reads as empty (every key missing).
  static std::string DigestText(const eng::PreferencesStore* prefs);
  // MD5 of DigestText.
  static std::string Digest(const eng::PreferencesStore* prefs);
  // Recomputes the digest into Globals::hash and stores it under "Hash". Call it last inside the
  // caller's own group (after the save point's writes) so that keys and digest land together.
  static void StoreDigest(eng::PreferencesStore& prefs);
  // Writes "LevelID_0" 1 and the keys of themes 1 to 9 as 0, in increasing order (first launch, reset).
  static void WriteDefaultThemeKeys(eng::PreferencesStore& prefs);

  // A round ended on a miss: "BestScore" (only when newBest), "ScoreTotal", then "Hash".
  // Uses the store of the registry's engine; false when the group did not land (or there is no store).
  static bool SaveRoundEnd(bool newBest);
  // Progress reset: "BestScore" 0, "ScoreTotal" 0, the default theme keys, then "Hash"; the
  // in-memory best and total become 0 first.
  static bool SaveReset();
  // A theme was bought: its "LevelID_" key := 1, "ScoreTotal" := Globals::scoreTotal, then "Hash".
  static bool SaveThemePurchase(int themeId);

 private:
  // The registry's engine's store; null when there is none.
  static eng::PreferencesStore* Store();
};

}  // namespace game
