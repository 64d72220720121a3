/*
 * Keeps best score, total and open themes in step between Globals and the store, sealed with an
 * MD5 digest under "Hash". The stored values may have changed since this session read them, so a
 * round end or a purchase merges them with the session's own inside one group instead of
 * overwriting them. loadedTotal_ is the base for this: what scoreTotal has gained beyond it is not
 * yet in the store. When the commit fails, Globals goes back to its earlier values and the points
 * still count as unsaved.
 */
#include "game/core/Progress.h"

#include <algorithm>
#include <limits>
#include <variant>

#include "engine/scene/Engine.h"
#include "engine/store/PreferencesStore.h"
#include "game/core/GameSettings.h"
#include "game/core/Globals.h"
#include "game/core/Sys.h"
#include "game/ui/ScoreUI.h"

namespace game {

namespace {

int ClampToInt(long long value) {
  return static_cast<int>(
      std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool IsThemeKey(const std::string& key) {
  for (int i = 0; i < Progress::kThemeCount; ++i)
    if (key == Progress::ThemeKey(i)) return true;
  return false;
}

// Globals as they were before a save point, to put back when its group does not land.
struct SavedGlobals {
  // Copied from Globals at the moment the object is made, so it must be made before the merge
  // changes them.
  int best = Globals::scoreBest;
  int total = Globals::scoreTotal;
  std::string hash = Globals::hash;
  void Restore() const {
    Globals::scoreBest = best;
    Globals::scoreTotal = total;
    Globals::hash = hash;
  }
};

// The shop's total shows Globals::scoreTotal; a merge may have changed it.
void ShowTotal() {
  if (Globals::scoreUI) Globals::scoreUI->SetScore(Globals::scoreLevel);
}

}  // namespace

std::string Progress::ThemeKey(int themeId) { return "LevelID_" + std::to_string(themeId); }

std::string Progress::OpenedLevels(const eng::PreferencesStore* prefs) {
  std::string text;
  // One number per theme in id order: with just themes 0 and 3 open the text is "1001000000".
  for (int i = 0; i < kThemeCount; ++i) text += std::to_string(prefs ? prefs->GetInt(ThemeKey(i)) : 0);
  return text;
}

std::string Progress::DigestText(const eng::PreferencesStore* prefs) {
  // ReadStored builds the same text from the stored numbers, so order and format must change in
  // both places or saved digests stop matching. Best 12, total 340 and only theme 0 open give the
  // salt followed by "123401000000000".
  return GameSettings::current.Salt() + std::to_string(Globals::scoreBest) + std::to_string(Globals::scoreTotal) +
         OpenedLevels(prefs);
}

std::string Progress::Digest(const eng::PreferencesStore* prefs) { return Sys::MD5(DigestText(prefs)); }

void Progress::StoreDigest(eng::PreferencesStore& prefs) {
  // Takes the scores from Globals and the themes from the store; bring both up to date first, or
  // the digest will not fit what is saved.
  Globals::hash = Digest(&prefs);
  prefs.SetText("Hash", Globals::hash);
}

void Progress::WriteDefaultThemeKeys(eng::PreferencesStore& prefs) {
  prefs.SetInt(ThemeKey(0), 1);
  for (int i = 1; i < kThemeCount; ++i) prefs.SetInt(ThemeKey(i), 0);
}

// Call this only when scoreTotal and the stored total agree: the difference between the two is
// what the next merge adds.
void Progress::MarkLoaded() { loadedTotal_ = Globals::scoreTotal; }

void Progress::ResetStatics() {
  loadedTotal_ = 0;
  carried_.clear();
}

eng::PreferencesStore* Progress::Store() { return Globals::sceneEngine ? Globals::sceneEngine->prefs() : nullptr; }

Progress::Stored Progress::ReadStored(const eng::PreferencesStore& prefs) {
  Stored stored;
  stored.best = prefs.GetInt("BestScore");
  stored.total = prefs.GetInt("ScoreTotal");
  const std::string text =
      GameSettings::current.Salt() + std::to_string(stored.best) + std::to_string(stored.total) + OpenedLevels(&prefs);
  stored.sound = Sys::MD5(text) == prefs.GetText("Hash");
  return stored;
}

// Stored values whose digest fails were not written by any copy of the game: this session's own
// values are saved over them, as before.
int Progress::MergedBest(const Stored& stored) {
  // Best scores are not added up; the higher one stays. Stored 40 against 55 in this session gives
  // 55.
  return stored.sound ? std::max(stored.best, Globals::scoreBest) : Globals::scoreBest;
}

int Progress::MergedTotal(const Stored& stored, long long change) {
  // Example: loaded 100, now 130, and the store has meanwhile risen to 150. The unsaved part is 30
  // and the merged total 180; if the stored digest fails, the result is 130. The sum is done in
  // long long and clamped at the end, so it cannot overflow an int.
  const long long unsaved = static_cast<long long>(Globals::scoreTotal) - loadedTotal_;
  return ClampToInt((stored.sound ? stored.total + unsaved : Globals::scoreTotal) + change);
}

void Progress::RetryFile(eng::PreferencesStore& prefs) {
  if (!prefs.Detached()) return;
  // Copied before Reattach, because afterwards the store answers with the file's entries.
  std::vector<eng::PrefEntry> session = prefs.All();
  if (!prefs.Reattach()) return;
  // The session started from an empty store: all its points are unsaved, as far as the file goes.
  loadedTotal_ = 0;
  // Kept until a save commits, so after a failed commit the next save point writes these entries
  // again.
  carried_ = std::move(session);
}

void Progress::WriteCarried(eng::PreferencesStore& prefs) {
  for (const eng::PrefEntry& entry : carried_) {
    if (entry.key == "BestScore" || entry.key == "ScoreTotal" || entry.key == "Hash") continue;  // merged
    // Null when the entry holds text instead of a number.
    const int* number = std::get_if<int>(&entry.value);
    if (IsThemeKey(entry.key)) {
      // A theme bought in this session stays bought; one the file has open stays open.
      if (number && *number > 0 && prefs.GetInt(entry.key) < 1) prefs.SetInt(entry.key, 1);
      else if (!prefs.HasKey(entry.key)) prefs.SetInt(entry.key, number ? *number : 0);
      continue;
    }
    // The file's own settings win; a file made just now takes the session's.
    if (prefs.HasKey(entry.key)) continue;
    if (number) prefs.SetInt(entry.key, *number);
    else prefs.SetText(entry.key, std::get<std::string>(entry.value));
  }
}

bool Progress::SaveRoundEnd(bool newBest) {
  eng::PreferencesStore* prefs = Store();
  if (!prefs) {
    // With no store the digest still follows the scores in memory, with each theme counted as
    // closed.
    Globals::hash = Digest(nullptr);
    return false;
  }
  RetryFile(*prefs);
  const SavedGlobals before;
  auto group = prefs->BeginGroup();
  WriteCarried(*prefs);
  const Stored stored = ReadStored(*prefs);
  Globals::scoreBest = MergedBest(stored);
  Globals::scoreTotal = MergedTotal(stored);
  // Skipped when the merged best is already what the store holds and the caller reports no new
  // one.
  if (newBest || Globals::scoreBest != stored.best) prefs->SetInt("BestScore", Globals::scoreBest);
  prefs->SetInt("ScoreTotal", Globals::scoreTotal);
  StoreDigest(*prefs);
  if (!group.Commit()) {
    // loadedTotal_ is not advanced here, so the next save still sees the round's points as
    // unsaved.
    before.Restore();
    return false;
  }
  carried_.clear();
  MarkLoaded();
  // A difference can only come from the stored side of the merge, so the label is refreshed just
  // in that case.
  if (Globals::scoreTotal != before.total) ShowTotal();
  return true;
}

bool Progress::SaveReset() {
  Globals::scoreBest = 0;
  Globals::scoreTotal = 0;
  // Stored values are replaced here and not merged, so the base drops to 0 together with the total
  // and no unsaved points remain.
  loadedTotal_ = 0;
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

Progress::Purchase Progress::SaveThemePurchase(int themeId, int price) {
  eng::PreferencesStore* prefs = Store();
  if (!prefs) {
    Globals::scoreTotal = ClampToInt(static_cast<long long>(Globals::scoreTotal) - price);
    Globals::hash = Digest(nullptr);
    return Purchase::Bought;
  }
  RetryFile(*prefs);
  const SavedGlobals before;
  auto group = prefs->BeginGroup();
  WriteCarried(*prefs);
  const Stored stored = ReadStored(*prefs);
  const int best = MergedBest(stored);
  const int available = MergedTotal(stored);
  Purchase result = Purchase::Bought;
  // Tested before the price, so a theme that is already open costs nothing, even if the points
  // would not suffice.
  if (prefs->GetInt(ThemeKey(themeId)) >= 1) result = Purchase::AlreadyOpen;
  else if (available < price) result = Purchase::TooExpensive;
  Globals::scoreBest = best;
  // The merged total is taken over even without a purchase. With 120 available, a price of 100
  // leaves 20, while a price of 200 is refused and leaves 120.
  Globals::scoreTotal = result == Purchase::Bought ? ClampToInt(static_cast<long long>(available) - price) : available;
  // With no purchase and nothing carried over, the group stays without writes and the store is
  // unchanged.
  if (result == Purchase::Bought || !carried_.empty()) {
    if (best != stored.best) prefs->SetInt("BestScore", best);
    if (result == Purchase::Bought) prefs->SetInt(ThemeKey(themeId), 1);
    prefs->SetInt("ScoreTotal", Globals::scoreTotal);
    StoreDigest(*prefs);
  }
  if (!group.Commit()) {
    before.Restore();
    return Purchase::NotSaved;
  }
  // Example for the refused case: loaded 100, now 130, stored 150, so the total became 180. Moving
  // the base to 150 keeps the unsaved part at 30; left at 100 it would read 80, and the next merge
  // would give 230.
  if (result == Purchase::Bought || !carried_.empty()) {
    carried_.clear();
    MarkLoaded();
  } else if (stored.sound) {
    // Nothing written: the stored total is the base again, this session's unsaved points on top.
    loadedTotal_ = stored.total;
  }
  return result;
}

}  // namespace game
