#include "engine/ui/UiTree.h"

#include <glm/matrix.hpp>

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace eng {

void UiTree::PlaceCanvas(Canvas& canvas, const Vec2& screen) {
  Transform& t = canvas.transform();
  const float scale = canvas.scaleFactor();
  const Vec3 centre(screen.x * 0.5f, screen.y * 0.5f, 0.0f);
  if (!t.parent()) {
    t.setLocalPosition(centre);
    t.setLocalScale(Vec3(scale));
  } else {
    t.setPosition(centre);
    const Vec3 parentScale = t.parent()->lossyScale();
    const auto ratio = [&](float p) { return p != 0.0f ? scale / p : scale; };
    t.setLocalScale({ratio(parentScale.x), ratio(parentScale.y), ratio(parentScale.z)});
  }
  if (auto* rect = canvas.GetComponent<RectTransform>()) {
    rect->anchorMin = rect->anchorMax = rect->pivot = Vec2(0.5f);
    rect->sizeDelta = canvas.size();
  }
}

void UiTree::Arrange(GameObject& object) {
  if (object.GetComponent<Canvas>()) return;  // placed by PlaceCanvas
  auto* rect = object.GetComponent<RectTransform>();
  if (!rect) return;
  rect->FollowParentRect();
  const Text* text = object.GetComponent<Text>();
  if (text && text->fitToText && text->enabled()) rect->setSize(text->PreferredSize());
}

void UiTree::ArrangeSubtree(GameObject& object) {
  // Parents first: a child's anchors read its parent's final size.
  Arrange(object);
  for (Transform* child : object.transform().children())
    if (child->gameObject().activeInHierarchy()) ArrangeSubtree(child->gameObject());
}

void UiTree::Rebuild(const std::vector<Ref<Canvas>>& canvases, const Vec2& screen) {
  elements_.clear();
  for (const Ref<Canvas>& ref : canvases) {
    Canvas* canvas = ref.Get();
    if (!canvas || !canvas->isActiveAndEnabled()) continue;
    PlaceCanvas(*canvas, screen);
    Walk(canvas->transform());
  }
}

void UiTree::Walk(Transform& transform) {
  GameObject& object = transform.gameObject();
  if (!object.activeInHierarchy()) return;
  Arrange(object);
  UiElement e;
  e.object = &object;
  e.rect = object.GetComponent<RectTransform>();
  e.image = object.GetComponent<Image>();
  e.text = object.GetComponent<Text>();
  e.button = object.GetComponent<Button>();
  e.toScreen = transform.localToWorldMatrix();
  if (e.rect) {
    e.rectMin = e.rect->rectMin();
    e.rectMax = e.rect->rectMax();
  }
  elements_.push_back(e);
  for (Transform* child : transform.children()) Walk(*child);
}

bool UiTree::Contains(const UiElement& element, const Vec2& screenPoint) {
  const glm::mat4& m = element.toScreen;
  // The rectangle lies in the object's z = 0 plane; invert only the 2D part of the mapping.
  const float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
  const float det = a * d - b * c;
  if (!(glm::abs(det) > 1e-12f)) return false;  // squashed flat (or NaN): nothing to hit
  const Vec2 rel(screenPoint.x - m[3][0], screenPoint.y - m[3][1]);
  const Vec2 local((d * rel.x - b * rel.y) / det, (-c * rel.x + a * rel.y) / det);
  return local.x >= element.rectMin.x && local.x <= element.rectMax.x && local.y >= element.rectMin.y &&
         local.y <= element.rectMax.y;
}

namespace {

bool TakesPresses(const Button* button) { return button && button->enabled() && button->interactable; }

// The nearest enabled button on the object or above it: the one a press on its graphic goes to.
Button* OwningButton(const GameObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    Button* b = t->gameObject().GetComponent<Button>();
    if (b && b->enabled()) return b;
  }
  return nullptr;
}

}  // namespace

Button* UiTree::ButtonAt(const Vec2& screenPoint, bool imagesBlock) const {
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    const UiElement& e = *it;
    const bool ownButton = e.button && e.button->enabled();
    const bool raycastImage = e.image && e.image->enabled() && e.image->raycastTarget;
    if (!ownButton && !raycastImage) continue;
    if (!Contains(e, screenPoint)) continue;
    Button* target = ownButton ? e.button : OwningButton(*e.object);
    if (TakesPresses(target)) return target;
    if (imagesBlock) return nullptr;  // the topmost graphic swallows the press
  }
  return nullptr;
}

}  // namespace eng
