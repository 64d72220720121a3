#include "game/services/LeaderboardScreen.h"

#include <algorithm>

#include "engine/platform/GamesService.h"
#include "engine/scene/CloneMap.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"
#include "game/core/Globals.h"
#include "game/services/GPGSIds.h"
#include "game/services/Leaderboard.h"

namespace game {

namespace {

// Names come from other players and the system: long ones are cut so the score stays readable.
std::string ShortName(const std::string& name, size_t maxChars) {
  size_t i = 0;
  for (size_t chars = 0; i < name.size() && chars < maxChars; ++chars) eng::NextCodepoint(name, i);
  return i >= name.size() ? name : name.substr(0, i) + "\u2026";
}

// Sets `text` at `size`, or smaller down to `minSize` when it is wider than its box; whether it
// fits. Without a font to measure with, everything fits.
bool ShrinkToFit(eng::Text& text, float size, float minSize) {
  text.fontSize = size;
  const auto* rect = text.GetComponent<eng::RectTransform>();
  if (!rect) return true;
  const float width = rect->size().x;
  const float need = text.PreferredSize().x;
  if (need <= width) return true;
  text.fontSize = std::max(minSize, size * width / need);
  return text.PreferredSize().x <= width + 0.5f;
}

}  // namespace

void LeaderboardScreen::Open() {
  if (scr_main) scr_main->SetActive(false);
  gameObject().SetActive(true);
  for (Row& row : rows)
    if (row.root) row.root->SetActive(false);
  if (status) status->setText(loadingText);
  const int request = ++request_;
  const eng::Ref<LeaderboardScreen> self = this;
  auto fill = [self, request](const std::vector<eng::LeaderboardScore>& scores) {
    if (self && self->request_ == request) self->Fill(scores);
  };
  // Through the leaderboard component, which records every load for the state dump.
  if (Globals::leaderboard) Globals::leaderboard->LoadScores(fill);
  else engine().device().gamesService().LoadScores(GPGSIds::leaderboard_leaderboard, fill);
}

void LeaderboardScreen::Close() {
  gameObject().SetActive(false);
  if (scr_main) scr_main->SetActive(true);
}

void LeaderboardScreen::Fill(const std::vector<eng::LeaderboardScore>& scores) {
  runs_.assign(rows.size(), std::string());
  for (size_t i = 0; i < rows.size(); ++i) {
    Row& row = rows[i];
    const bool used = i < scores.size();
    if (row.root) row.root->SetActive(used);
    if (!used) continue;
    const eng::LeaderboardScore& s = scores[i];
    const eng::Color color = s.isLocalPlayer ? ownColor : rowColor;
    for (eng::Text* text : {row.name.Get(), row.score.Get(), row.date.Get()})
      if (text) text->color = color;
    if (row.name) {
      // The shared board says each row's place; a player's own row below the top has its own.
      const std::string place = std::to_string(s.rank > 0 ? s.rank : static_cast<int64_t>(i + 1)) + ". ";
      for (size_t chars = kNameChars; chars > 0; --chars) {
        row.name->setText(place + ShortName(s.playerId, chars));
        if (ShrinkToFit(*row.name, row.nameFontSize, row.nameFontSize * kNameMinScale)) break;
      }
    }
    if (row.score) {
      row.score->setText(s.formattedValue);
      ShrinkToFit(*row.score, row.scoreFontSize, 1.0f);
    }
    // The day is enough on screen; the log keeps the time as well.
    if (row.date) row.date->setText(s.pending ? pendingText : eng::FormatDateTime(s.date).substr(0, 10));
    if (row.mark) row.mark->SetActive(s.isLocalPlayer);
    // A run still being verified is the player's own, as the service holds it: watchable too.
    runs_[i] = s.run;
    if (row.watch) row.watch->SetActive(!runs_[i].empty());
  }
  std::string note = scores.empty() ? emptyText : "";
  // Only a client with a shared board says it is offline; the local board alone never is.
  if (engine().device().gamesService().client() && engine().device().gamesService().Offline()) note = offlineText;
  if (status) status->setText(note);
}

bool LeaderboardScreen::Watch(size_t index) {
  if (index >= runs_.size() || runs_[index].empty()) return false;
  eng::Device& device = engine().device();
  if (!device.watchReplayHook) {
    engine().log().Warning("Leaderboard: this build has no replay viewer; run " + runs_[index] + " is not shown");
    return false;
  }
  const eng::Ref<LeaderboardScreen> self = this;
  device.gamesService().LoadReplay(runs_[index], [self](std::string bytes) {
    if (!self) return;
    if (bytes.empty()) {
      self->engine().log().Warning("Leaderboard: the run's replay could not be downloaded");
      return;
    }
    if (!self->engine().device().WatchReplay(std::move(bytes)))
      self->engine().log().Warning("Leaderboard: the run's replay cannot be shown here");
  });
  return true;
}

void LeaderboardScreen::Remap(const eng::CloneMap& map) {
  for (Row& row : rows) {
    map(row.root);
    map(row.name);
    map(row.score);
    map(row.date);
    map(row.mark);
    map(row.watch);
  }
  map(scr_main);
  map(status);
}

}  // namespace game
