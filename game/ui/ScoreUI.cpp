/*
 * Writes the score texts, fades their labels and spawns the floating labels. The six show and hide
 * methods share one coroutine, Fade: each fills a FadePlan with its label, length, alpha range and
 * actions, and returns the routine for the caller to start. The numbers for the total and best
 * labels come from Globals when the text is written.
 */
#include "game/ui/ScoreUI.h"

#include <functional>
#include <string>

#include "engine/scene/CloneMap.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/Data.h"
#include "game/core/Globals.h"

namespace game {

namespace {

// What one fade changes: a label's alpha and, for the total, its icon's alpha at a faster rate.
struct FadePlan {
  // The methods below fill the plan by position, so the order of these fields matters.
  eng::Ref<eng::Text> label;
  eng::Ref<eng::Image> icon;
  float duration = 0.2f;
  float from = 0.0f;
  float to = 1.0f;
  std::function<void()> atStart;
  // Used by the hiding fades to switch the label's object off once it is transparent.
  std::function<void()> afterFade;
};

// The clamp holds the end alpha when t runs past 1, as the icon's faster t does before the label
// is done.
void SetAlpha(eng::Color& color, float from, float to, float t) { color.a = from + (to - from) * eng::Clamp01(t); }

void SetObjectActive(const eng::Ref<eng::Text>& label, bool active) {
  if (label) label->gameObject().SetActive(active);
}

// First step at once: the start action, then the start alpha. The step that passes the duration
// writes exactly the end alpha; the step after it runs the closing action and ends.
eng::Routine Fade(const eng::Time& time, FadePlan fade) {
  // The plan is passed by value and lives in the coroutine frame, but `time` is a reference and
  // must outlive the routine.
  bool done = false;
  // Taken when the routine first runs, so a delay between building and starting it does not
  // shorten the fade.
  const float start = time.time();
  if (fade.atStart) fade.atStart();
  for (;;) {
    if (done) {
      if (fade.afterFade) fade.afterFade();
      co_return;
    }
    // Share of the duration that has passed: 0.1 s into a 0.4 s fade gives 0.25. The duration must
    // not be zero.
    const float t = (time.time() - start) * (1.0f / fade.duration);
    // Only marked here, so the end alpha is still written below and stays for a frame before the
    // closing action.
    if (t > 1.0f) done = true;
    if (fade.label) SetAlpha(fade.label->color, fade.from, fade.to, t);
    // In a 0.4 s fade the icon is done after about 0.3 s.
    if (fade.icon) SetAlpha(fade.icon->color, fade.from, fade.to, t * ScoreUI::kIconRate);
    co_await eng::NextFrame{};
  }
}

}  // namespace

void ScoreUI::Start() {
  label_ = GetComponent<eng::Text>();
  rt_ = GetComponent<eng::RectTransform>();
}

eng::Text* ScoreUI::ScoreLabel() {
  // SetScore can come before Start, so the label is looked up on first need.
  if (!label_) label_ = GetComponent<eng::Text>();
  return label_.Get();
}

void ScoreUI::SetScore(int score) {
  if (eng::Text* label = ScoreLabel()) label->setText(std::to_string(score));
  const std::string total = std::to_string(Globals::scoreTotal);
  if (labelTotal) labelTotal->setText(total);
  if (levelsTotal) levelsTotal->setText(total);
}

eng::Routine ScoreUI::Show() {
  // Copied into the plan and the lambda, so the running fade does not reach back into this
  // component.
  eng::Ref<eng::Text> label = ScoreLabel();
  return Fade(engine().time(), {label, {}, kScoreFade, 0.0f, 1.0f, [label] { SetObjectActive(label, true); }, {}})
      .Named("ScoreUI.Show");
}

eng::Routine ScoreUI::Hide() {
  eng::Ref<eng::Text> label = ScoreLabel();
  return Fade(engine().time(), {label, {}, kScoreFade, 1.0f, 0.0f, {}, [label] { SetObjectActive(label, false); }})
      .Named("ScoreUI.Hide");
}

eng::Routine ScoreUI::ShowMain() {
  eng::Ref<eng::Text> total = labelTotal;
  // Reads the total when the fade starts, not when the routine is built, so the label never opens
  // with an older number.
  auto atStart = [total] {
    if (!total) return;
    total->setText(std::to_string(Globals::scoreTotal));
    SetObjectActive(total, true);
  };
  return Fade(engine().time(), {total, icon, kMainFade, 0.0f, 1.0f, atStart, {}}).Named("ScoreUI.ShowMain");
}

eng::Routine ScoreUI::HideMain() {
  eng::Ref<eng::Text> total = labelTotal;
  // Only the label's object is switched off here; the icon is just left at alpha 0.
  return Fade(engine().time(), {total, icon, kMainFade, 1.0f, 0.0f, {}, [total] { SetObjectActive(total, false); }})
      .Named("ScoreUI.HideMain");
}

eng::Routine ScoreUI::ShowBest() {
  eng::Ref<eng::Text> best = labelBest;
  auto atStart = [best] {
    if (!best) return;
    SetObjectActive(best, true);
    best->setText("BEST  " + std::to_string(Globals::scoreBest));
  };
  return Fade(engine().time(), {best, {}, kBestShowFade, 0.0f, 1.0f, atStart, {}}).Named("ScoreUI.ShowBest");
}

eng::Routine ScoreUI::HideBest() {
  eng::Ref<eng::Text> best = labelBest;
  // Starts from alpha 1 whatever the label shows, so hiding it halfway through a fade in makes it
  // jump to opaque first.
  return Fade(engine().time(), {best, {}, kBestHideFade, 1.0f, 0.0f, {}, [best] { SetObjectActive(best, false); }})
      .Named("ScoreUI.HideBest");
}

void ScoreUI::CreatePlus1Effect(int val) {
  if (!Globals::data || engine().showsNothing()) return;  // the labels are looks only
  std::string text(1, '+');  // appended, not prefixed: GCC 12 misreports "+" + string at -O3
  text += std::to_string(val);
  eng::Scene& s = scene();

  // The two labels are independent: a missing prefab or anchor drops just that one.
  if (Globals::data->plus1effect && labelTotal) {
    eng::Transform& anchor = labelTotal->transform();
    eng::GameObject* small = s.Clone(*Globals::data->plus1effect, anchor.position(), eng::Vec3(0.0f));
    small->transform().SetParent(anchor.parent(), true);
    // Drawn with the score labels, beneath any screen over the round (the exit screen's shade).
    small->transform().SetSiblingIndex(anchor.GetSiblingIndex() + 1);
    // Set after SetParent, so it holds whatever that call does to the local scale.
    small->transform().setLocalScale(eng::Vec3(0.35f));
    if (auto* label = small->GetComponent<eng::Text>()) label->setText(text);
  }

  eng::Text* score = ScoreLabel();
  if (Globals::data->plus1effectBig && score) {
    eng::Transform& anchor = score->transform();
    eng::GameObject* big = s.Clone(*Globals::data->plus1effectBig, anchor.position(), eng::Vec3(0.0f));
    big->transform().SetParent(anchor.parent(), true);
    big->transform().SetSiblingIndex(anchor.GetSiblingIndex() + 1);
    // The score text was just written: measure it before placing the label beyond its right edge.
    float width = 0.0f;
    if (auto* rect = score->GetComponent<eng::RectTransform>()) {
      if (auto* ui = engine().system<eng::UiSystem>()) ui->ForceRebuildLayoutImmediate(*rect);
      width = rect->size().x;
    }
    const eng::Vec3 local = big->transform().localPosition();
    // Only x changes; the height comes from the score label. x counts from the parent's origin,
    // not from the score: a width of 80 gives 40 + 10 = 50.
    big->transform().setLocalPosition({width * 0.5f + 10.0f, local.y, local.z});
    big->transform().setLocalScale(eng::Vec3(1.0f));
    if (auto* label = big->GetComponent<eng::Text>()) label->setText(text);
  }
}

void ScoreUI::Remap(const eng::CloneMap& map) {
  map(icon);
  map(labelBest);
  map(labelTotal);
  map(levelsTotal);
  map(levelsOpened);
  map(label_);
  map(rt_);
}

}  // namespace game
