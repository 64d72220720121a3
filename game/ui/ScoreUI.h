#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Routine.h"

namespace eng {
class Image;
class RectTransform;
class Text;
}  // namespace eng

namespace game {

// The score labels of the game screen: round score (this object's own text), best line, running
// total with its icon, and the theme screen's total and open count. Writes their texts, fades
// them, and spawns the floating +N labels. Holds no score itself (the counters live in Globals).
class ScoreUI : public eng::Behaviour<ScoreUI> {
 public:
  eng::Ref<eng::Image> icon;
  // "BEST  " followed by the best score (two blanks).
  eng::Ref<eng::Text> labelBest;
  eng::Ref<eng::Text> labelTotal;
  eng::Ref<eng::Text> levelsTotal;
  // "N/10"; written by start-up and the theme shop, never here.
  eng::Ref<eng::Text> levelsOpened;

  // Round score := `score`; both running-total labels := scoreTotal. Safe before the first frame.
  void SetScore(int score);
  // Two floating labels reading "+val": a small one at the total, a big one right of the score.
  void CreatePlus1Effect(int val);

  // Fades, each a routine that does nothing until started (on the caller's component).
  eng::Routine Show();      // round score, 0.2 s in
  eng::Routine Hide();      // round score, 0.2 s out, then hidden
  eng::Routine ShowMain();  // total (and icon, faster), 0.4 s in
  eng::Routine HideMain();  // total (and icon, faster), 0.4 s out, then hidden
  eng::Routine ShowBest();  // best line, 0.6 s in
  eng::Routine HideBest();  // best line, 0.4 s out, then hidden

  // Has no effect.
  void SetLevelsCount() {}

  // Fade lengths in seconds.
  static constexpr float kScoreFade = 0.2f;
  static constexpr float kMainFade = 0.4f;
  static constexpr float kBestShowFade = 0.6f;
  static constexpr float kBestHideFade = 0.4f;
  // The icon runs its fade this much faster than the total label.
  static constexpr float kIconRate = 1.333f;

 protected:
  void Start() override;
  void Remap(const eng::CloneMap& map) override;

 private:
  eng::Text* ScoreLabel();

  eng::Ref<eng::Text> label_;
  eng::Ref<eng::RectTransform> rt_;
};

}  // namespace game
