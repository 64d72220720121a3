/*
 * Builds the basic interface objects that the scene builders assemble into screens. Rect and
 * FullRect create an object with its rectangle, the Add functions put one component on an existing
 * object, and LocalText, FitPill and IconButton combine these steps. The returned pointers let
 * callers adjust the result further, for example to turn an icon or hide an object.
 */
#include "content/scene/UiKit.h"

#include "content/scene/SceneContext.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/Lang.h"

namespace content::ui {

// Both anchors are the same point, so sizeDelta is the full size and does not follow the parent's.
// With kTop and y = -160, a rectangle 110 high spans 105 to 215 below the parent's top edge.
eng::GameObject* Rect(eng::Scene& scene, const std::string& name, eng::GameObject* parent, const eng::Vec2& anchor,
                      const eng::Vec2& position, const eng::Vec2& size) {
  eng::GameObject* object = scene.CreateObject(name, parent);
  auto* rect = object->AddComponent<eng::RectTransform>();
  rect->anchorMin = anchor;
  rect->anchorMax = anchor;
  rect->pivot = kCentre;
  rect->sizeDelta = size;
  rect->setAnchoredPosition(position);
  return object;
}

// Anchors on opposite corners with a zero sizeDelta make the rectangle follow its parent's size.
eng::GameObject* FullRect(eng::Scene& scene, const std::string& name, eng::GameObject* parent) {
  eng::GameObject* object = scene.CreateObject(name, parent);
  auto* rect = object->AddComponent<eng::RectTransform>();
  rect->anchorMin = eng::Vec2(0.0f);
  rect->anchorMax = eng::Vec2(1.0f);
  rect->pivot = kCentre;
  rect->sizeDelta = eng::Vec2(0.0f);
  rect->setAnchoredPosition(eng::Vec2(0.0f));
  return object;
}

eng::Text* AddText(eng::GameObject& object, const std::string& text, float fontSize, const eng::Color& color,
                   eng::TextAlign align) {
  auto* label = object.AddComponent<eng::Text>();
  label->setText(text);
  label->fontSize = fontSize;
  label->color = color;
  label->alignment = align;
  label->outline = kLabelOutline;
  return label;
}

// Callers pass a null sprite for a plain area of `color`, as the full-screen backgrounds do.
eng::Image* AddImage(eng::GameObject& object, eng::TexturePtr sprite, const eng::Color& color) {
  auto* image = object.AddComponent<eng::Image>();
  image->sprite = std::move(sprite);
  image->color = color;
  return image;
}

eng::Button* AddButton(eng::GameObject& object, std::function<void()> onClick) {
  auto* button = object.AddComponent<eng::Button>();
  button->onClick = std::move(onClick);
  return button;
}

eng::Text* LocalText(SceneContext& c, eng::GameObject& object, const std::string& key, const std::string& fallback,
                     float fontSize) {
  eng::Text* text = AddText(object, c.Text(key, fallback), fontSize);
  auto* lang = object.AddComponent<game::Lang>();
  const auto it = c.content.texts.find(key);
  const bool known = it != c.content.texts.end();
  // English is settled first because Russian falls back to it: an entry with only English text
  // gives both languages that text, and an unknown key gives both the fallback.
  lang->eng = known && !it->second.eng.empty() ? it->second.eng : fallback;
  lang->rus = known && !it->second.rus.empty() ? it->second.rus : lang->eng;
  return text;
}

// Measures at once, so the text and its font size must be set before the call. Only widths change,
// and the centred pivots keep both rectangles in place.
void FitPill(eng::GameObject& pill, eng::GameObject& label, const eng::Text& text, float minWidth) {
  auto* pillRect = pill.GetComponent<eng::RectTransform>();
  auto* labelRect = label.GetComponent<eng::RectTransform>();
  if (!pillRect || !labelRect) return;
  const float textWidth = text.PreferredSize().x;
  if (textWidth <= 0.0f) return;  // no font to measure with: keep the sizes given
  const float height = pillRect->sizeDelta.y;
  // For a pill 140 high with a minimum of 520, text 300 wide keeps 520, while text 450 wide gives
  // 590, which is 70 clear at each end.
  pillRect->sizeDelta.x = std::max(minWidth, textWidth + height);
  labelRect->sizeDelta.x = std::max(labelRect->sizeDelta.x, textWidth + 4.0f);
}

eng::GameObject* IconButton(SceneContext& c, const char* name, eng::GameObject* parent, const eng::Vec2& anchor,
                            const eng::Vec2& position, const char* sprite, std::function<void()> onClick) {
  eng::GameObject* button = Rect(c.scene, name, parent, anchor, position, {140.0f, 140.0f});
  AddImage(*button, c.assets.Texture(sprite));
  AddButton(*button, std::move(onClick));
  return button;
}

}  // namespace content::ui
