#include "content/scene/HudBuilder.h"

#include "content/scene/UiKit.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Data.h"
#include "game/ui/Plus1.h"
#include "game/ui/ScoreUI.h"

namespace content {

namespace {

// Shown only while a round runs: the fades bring them in.
const eng::Color kHidden{1.0f, 1.0f, 1.0f, 0.0f};

// `pivot` is the point of the label placed where the score display puts it; `align` lines the text
// up against that side.
eng::GameObject* Plus1Template(SceneContext& c, const char* name, float fontSize, const eng::Vec2& size,
                               const eng::Vec2& pivot, eng::TextAlign align) {
  eng::GameObject* label = c.scene.CreateTemplate(name);
  auto* rect = label->AddComponent<eng::RectTransform>();
  rect->sizeDelta = size;
  rect->pivot = pivot;
  ui::AddText(*label, "+1", fontSize, eng::Color(1.0f), align);
  label->AddComponent<game::Plus1>();
  return label;
}

}  // namespace

eng::GameObject* BuildHud(SceneContext& c, eng::GameObject& canvas, game::Data& data) {
  eng::Scene& s = c.scene;
  eng::GameObject* score = ui::Rect(s, "Score", &canvas, ui::kTop, {0.0f, -330.0f}, {200.0f, 200.0f});
  auto* scoreText = ui::AddText(*score, "0", 180.0f, kHidden);
  scoreText->fitToText = true;
  auto* display = score->AddComponent<game::ScoreUI>();

  eng::GameObject* best = ui::Rect(s, "Best", &canvas, ui::kTop, {0.0f, -500.0f}, {700.0f, 80.0f});
  display->labelBest = ui::AddText(*best, "BEST  0", 56.0f, kHidden);
  best->SetActive(false);

  // Pinned by its right edge, where its digits end, just left of the icon.
  eng::GameObject* total = ui::Rect(s, "Total", &canvas, ui::kTopRight, {-100.0f, -90.0f}, {300.0f, 90.0f});
  total->GetComponent<eng::RectTransform>()->pivot = {1.0f, 0.5f};
  total->GetComponent<eng::RectTransform>()->setAnchoredPosition({-100.0f, -90.0f});
  display->labelTotal = ui::AddText(*total, "0", 64.0f, kHidden, eng::TextAlign::Right);
  total->SetActive(false);
  eng::GameObject* icon = ui::Rect(s, "TotalIcon", &canvas, ui::kTopRight, {-60.0f, -90.0f}, {64.0f, 64.0f});
  display->icon = ui::AddImage(*icon, c.assets.Texture("sprite_icon.png"), kHidden);
  display->icon->raycastTarget = false;

  // The small label is shown at 0.35 of its size: 150 units of type read as about 52. It hangs
  // below the total's right end, under its digits, and rises towards them as it fades.
  data.plus1effect = Plus1Template(c, "plus1effect", 150.0f, {400.0f, 190.0f}, {1.0f, 1.75f}, eng::TextAlign::Right);
  // The big one is placed by its left edge, 10 units right of the round score.
  data.plus1effectBig =
      Plus1Template(c, "plus1effectBig", 120.0f, {300.0f, 150.0f}, {0.0f, 0.5f}, eng::TextAlign::Left);
  return score;
}

}  // namespace content
