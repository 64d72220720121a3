/*
 * Lays canvases out into a flat list of elements and finds the button under a screen point.
 * Rebuild places each live canvas, then Walk goes depth first through its active children, handing
 * each parent's size, pivot and matrix down in a Frame and appending to elements_. ButtonAt
 * searches that list from the back, so it sees the state of the last Rebuild. ArrangeSubtree runs
 * the same Walk without a list: rectangles and fitted texts are updated, while elements_ stays as
 * it was.
 */
#include "engine/ui/UiTree.h"

#include <glm/matrix.hpp>

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace eng {
namespace {

// The same mapping Transform builds (rotation z, x, y, then scale), made once per object per walk.
glm::mat4 LocalMatrix(const Transform& t) {
  glm::mat4 m = glm::mat4_cast(Transform::QuatFromEuler(t.localEulerAngles()));
  const Vec3& s = t.localScale();
  // Scaling the columns equals multiplying by the scale on the right, so a point is scaled first,
  // then turned, then moved by column 3.
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = glm::vec4(t.localPosition(), 1.0f);
  return m;
}

}  // namespace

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
    // Divides out the parent's scale so the canvas ends up at `scale` on screen: 2 under a parent
    // scaled by 4 gives 0.5. A parent axis of zero can't be divided out and keeps the plain scale.
    const auto ratio = [&](float p) { return p != 0.0f ? scale / p : scale; };
    t.setLocalScale({ratio(parentScale.x), ratio(parentScale.y), ratio(parentScale.z)});
  }
  if (auto* rect = canvas.GetComponent<RectTransform>()) {
    rect->anchorMin = rect->anchorMax = rect->pivot = Vec2(0.5f);
    rect->sizeDelta = canvas.size();
  }
}

const UiTree::Parts& UiTree::PartsOf(GameObject& object, std::vector<Parts>& cache, size_t slot) {
  // Growing the cache may move its entries, so a returned reference holds only until the next
  // call. Walk and Rebuild finish with it before they descend to children.
  if (slot >= cache.size()) cache.resize(slot + 1);
  Parts& p = cache[slot];
  // An object inserted early in the tree shifts those after it to other slots; their ids no longer
  // match there, and they are looked up afresh.
  if (p.object == object.Id() && p.componentsVersion == object.componentsVersion()) return p;
  p.object = object.Id();
  p.componentsVersion = object.componentsVersion();
  p.rect = object.GetComponent<RectTransform>();
  p.text = object.GetComponent<Text>();
  p.image = object.GetComponent<Image>();
  p.button = object.GetComponent<Button>();
  return p;
}

void UiTree::Walk(Transform& transform, const Frame& parent, std::vector<UiElement>* out, std::vector<Parts>* cache) {
  GameObject& object = transform.gameObject();
  // The list's size is the index this object's element will get below, which keeps cache slots and
  // list positions in step.
  const Parts* parts = out && cache ? &PartsOf(object, *cache, out->size()) : nullptr;
  auto* rect = parts ? parts->rect : object.GetComponent<RectTransform>();
  Text* text = parts ? parts->text : object.GetComponent<Text>();
  // Without a RectTransform this keeps size zero, so the children are laid out against a parent
  // with no extent.
  Frame own;
  if (rect) {
    // Parents first: a child's anchors read its parent's final size.
    rect->FollowParentRect(parent.size, parent.pivot);
    // Takes off what the anchors already span: text 80 wide, stretched over a 200 wide parent,
    // gets a sizeDelta of -120.
    if (text && text->fitToText && text->enabled())
      rect->sizeDelta = text->PreferredSize() - (rect->anchorMax - rect->anchorMin) * parent.size;
    own.size = rect->SizeIn(parent.size);
    own.pivot = rect->pivot;
  }
  if (out) {
    own.toScreen = parent.toScreen * LocalMatrix(transform);
    UiElement& e = out->emplace_back();
    e.object = &object;
    e.rect = rect;
    e.image = parts ? parts->image : object.GetComponent<Image>();
    e.text = text;
    e.button = parts ? parts->button : object.GetComponent<Button>();
    e.toScreen = own.toScreen;
    // Local origin is the pivot: at width 100, pivot 0.5 gives -50 to 50 and pivot 0 gives 0 to
    // 100.
    e.rectMin = -own.pivot * own.size;
    e.rectMax = (Vec2(1.0f) - own.pivot) * own.size;
    if (!rect) e.rectMin = e.rectMax = Vec2(0.0f);
  }
  for (Transform* child : transform.children())
    if (child->gameObject().activeInHierarchy()) Walk(*child, own, out, cache);
}

void UiTree::ArrangeSubtree(GameObject& object) {
  if (auto* canvas = object.GetComponent<Canvas>()) {
    Frame frame;
    frame.size = canvas->size();
    for (Transform* child : object.transform().children())
      if (child->gameObject().activeInHierarchy()) Walk(*child, frame, nullptr, nullptr);
    return;
  }
  // The walk starts in mid-tree here, so the parent's size and pivot come from the object's own
  // RectTransform instead of a Frame passed down.
  Frame parent;
  if (const auto* rect = object.GetComponent<RectTransform>()) {
    parent.size = rect->parentSize();
    parent.pivot = rect->parentPivot();
  }
  Walk(object.transform(), parent, nullptr, nullptr);
}

void UiTree::Rebuild(const std::vector<Ref<Canvas>>& canvases, const Vec2& screen) {
  elements_.clear();
  for (const Ref<Canvas>& ref : canvases) {
    Canvas* canvas = ref.Get();
    if (!canvas || !canvas->isActiveAndEnabled()) continue;
    PlaceCanvas(*canvas, screen);
    Transform& t = canvas->transform();
    // The canvas itself is listed first with its full rectangle; its children see it as the parent.
    Frame frame;
    frame.size = canvas->size();
    // PlaceCanvas has put the canvas in screen pixels, so its world matrix serves as the mapping
    // to the screen; it has to be read after that call.
    frame.toScreen = t.localToWorldMatrix();
    const Parts& parts = PartsOf(canvas->gameObject(), parts_, elements_.size());
    UiElement& e = elements_.emplace_back();
    e.object = &canvas->gameObject();
    e.rect = parts.rect;
    e.image = parts.image;
    e.text = parts.text;
    e.button = parts.button;
    e.toScreen = frame.toScreen;
    e.rectMin = -0.5f * frame.size;
    e.rectMax = 0.5f * frame.size;
    for (Transform* child : t.children())
      if (child->gameObject().activeInHierarchy()) Walk(*child, frame, &elements_, &parts_);
  }
}

bool UiTree::Contains(const UiElement& element, const Vec2& screenPoint) {
  const glm::mat4& m = element.toScreen;
  // The rectangle lies in the object's z = 0 plane; invert only the 2D part of the mapping.
  const float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
  const float det = a * d - b * c;
  if (!(glm::abs(det) > 1e-12f)) return false;  // squashed flat (or NaN): nothing to hit
  const Vec2 rel(screenPoint.x - m[3][0], screenPoint.y - m[3][1]);
  // Undoes the 2D mapping: at scale 2 and origin (400, 300), the point (500, 300) gives rel (100,
  // 0), det 4 and local (50, 0).
  const Vec2 local((d * rel.x - b * rel.y) / det, (-c * rel.x + a * rel.y) / det);
  return local.x >= element.rectMin.x && local.x <= element.rectMax.x && local.y >= element.rectMin.y &&
         local.y <= element.rectMax.y;
}

namespace {

bool TakesPresses(const Button* button) { return button && button->enabled() && button->interactable; }

// The nearest enabled button on the object or above it: the one a press on its graphic goes to.
Button* OwningButton(const GameObject& object) {
  // Disabled buttons are climbed past, but an enabled one ends the search even when it isn't
  // interactable, so its press never goes to a button further up.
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
    // With imagesBlock off, a hit that finds no willing button is passed over and the search goes
    // on to what lies beneath.
    if (TakesPresses(target)) return target;
    if (imagesBlock) return nullptr;  // the topmost graphic swallows the press
  }
  return nullptr;
}

}  // namespace eng
