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

eng::GameObject* Plus1Template(SceneContext& c, const char* name, float fontSize, const eng::Vec2& size) {
  eng::GameObject* label = c.scene.CreateTemplate(name);
  auto* rect = label->AddComponent<eng::RectTransform>();
  rect->sizeDelta = size;
  ui::AddText(*label, "+1", fontSize);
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

  eng::GameObject* total = ui::Rect(s, "Total", &canvas, ui::kTopRight, {-240.0f, -90.0f}, {300.0f, 90.0f});
  display->labelTotal = ui::AddText(*total, "0", 64.0f, kHidden, eng::TextAlign::Right);
  total->SetActive(false);
  eng::GameObject* icon = ui::Rect(s, "TotalIcon", &canvas, ui::kTopRight, {-60.0f, -90.0f}, {64.0f, 64.0f});
  display->icon = ui::AddImage(*icon, c.assets.Texture("sprite_icon.png"), kHidden);
  display->icon->raycastTarget = false;

  data.plus1effect = Plus1Template(c, "plus1effect", 72.0f, {240.0f, 100.0f});
  data.plus1effectBig = Plus1Template(c, "plus1effectBig", 120.0f, {300.0f, 150.0f});
  return score;
}

}  // namespace content
