#pragma once
#include <string>
#include <vector>

#include "engine/store/PrefEntry.h"

namespace eng {
class PreferencesStore;
}

namespace game {

// The save points of the guarded progress (best score, total, open themes) and the digest that
// guards them. Each save point writes its keys and the new "Hash" as one atomic group of the store,
// so a crash half-way leaves either the old or the new values, always with a matching digest.
//
// Another copy of the game may save into the same file between two save points of this one. So
// a save point re-reads the stored progress inside its write transaction and, when the stored
// digest holds, adds this session's unsaved points to the stored total and keeps the higher best,
// instead of writing back values that may be stale. A store that could not be opened at start-up
// is tried again at every save point; once it opens, the session's progress joins the file's.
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

  // Start-up has loaded (or written) Globals::scoreTotal from the store: the base that this
  // session's unsaved points count from.
  static void MarkLoaded();
  // Forgets the session's base and anything waiting to be carried (a fresh process).
  static void ResetStatics();

  // A round ended on a miss: "BestScore" (when newBest, or when the merged best differs from the
  // stored one), "ScoreTotal", then "Hash". Globals take the merged values. Uses the store of the
  // registry's engine; false when the group did not land (or there is no store): then Globals
  // keep their values and the points stay unsaved.
  static bool SaveRoundEnd(bool newBest);
  // Progress reset: "BestScore" 0, "ScoreTotal" 0, the default theme keys, then "Hash"; the
  // in-memory best and total become 0 first.
  static bool SaveReset();

  enum class Purchase {
    Bought,        // flag, total and digest landed (or there is no store to save in)
    AlreadyOpen,   // another copy of the game bought it meanwhile: nothing charged
    TooExpensive,  // the stored points (spent meanwhile by another copy) do not cover the price
    NotSaved,      // the group did not land: nothing changed
  };
  // A theme is bought for price: its "LevelID_" key := 1, "ScoreTotal" := the total less the
  // price, then "Hash". Globals::scoreTotal (and, but for NotSaved, scoreBest) take the result.
  static Purchase SaveThemePurchase(int themeId, int price);

 private:
  // The stored progress as read inside a save point's transaction.
  struct Stored {
    int best = 0;
    int total = 0;
    bool sound = false;  // the stored digest matches the stored values
  };
  static Stored ReadStored(const eng::PreferencesStore& prefs);
  // Globals' best and total merged with the stored ones (see the class comment).
  static int MergedBest(const Stored& stored);
  static int MergedTotal(const Stored& stored, long long change = 0);
  // Tries a detached store's file again; on success, what the session kept in memory is queued
  // to be carried into it by the save point.
  static void RetryFile(eng::PreferencesStore& prefs);
  // Inside a save point's group: writes what RetryFile queued.
  static void WriteCarried(eng::PreferencesStore& prefs);
  // The registry's engine's store; null when there is none.
  static eng::PreferencesStore* Store();

  // The total the store held when this session last read or wrote it: Globals::scoreTotal less
  // this is what the session has not saved yet.
  static inline int loadedTotal_ = 0;
  // Keys of a detached session waiting to go into the file that came free.
  static inline std::vector<eng::PrefEntry> carried_;
};

}  // namespace game
