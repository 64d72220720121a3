#include "engine/ui/RectTransform.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace eng {
namespace {

// What a child needs of its parent: the rectangle's size and where its pivot sits in it.
struct ParentFrame {
  Vec2 size{0.0f};
  Vec2 pivot{0.5f};
};

ParentFrame FrameOf(const Transform* parent) {
  if (!parent) return {};
  const GameObject& object = parent->gameObject();
  // The canvas is placed by its centre, whatever its own rectangle says.
  if (const auto* canvas = object.GetComponent<Canvas>()) return {canvas->size(), Vec2(0.5f)};
  if (const auto* rect = object.GetComponent<RectTransform>()) return {rect->size(), rect->pivot};
  return {};
}

}  // namespace

Vec2 RectTransform::parentSize() const { return FrameOf(transform().parent()).size; }
Vec2 RectTransform::parentPivot() const { return FrameOf(transform().parent()).pivot; }

Vec2 RectTransform::ReferencePointIn(const Vec2& parentSize, const Vec2& parentPivot) const {
  const Vec2 lo = (anchorMin - parentPivot) * parentSize;
  const Vec2 hi = (anchorMax - parentPivot) * parentSize;
  return lo + (hi - lo) * pivot;
}

Vec2 RectTransform::anchorReferencePoint() const {
  const ParentFrame frame = FrameOf(transform().parent());
  return ReferencePointIn(frame.size, frame.pivot);
}

Vec2 RectTransform::anchoredPosition() const { return Vec2(transform().localPosition()) - anchorReferencePoint(); }

void RectTransform::setAnchoredPosition(const Vec2& p) {
  const Vec2 reference = anchorReferencePoint();
  const Vec3& local = transform().localPosition();
  transform().setLocalPosition({p.x + reference.x, p.y + reference.y, local.z});
  // Written against today's parent rectangle: the next layout shifts it only by what that
  // rectangle changes from now on (a parent sized to its text before the first layout included).
  const Transform* parent = transform().parent();
  laidParent_ = parent ? parent->gameObject().Id() : ObjectId{};
  laidReference_ = reference;
  laidOut_ = true;
}

Vec2 RectTransform::size() const {
  if (const auto* canvas = GetComponent<Canvas>()) return canvas->size();
  return SizeIn(parentSize());
}

void RectTransform::setSize(const Vec2& s) { sizeDelta = s - (anchorMax - anchorMin) * parentSize(); }

RectTransform* RectTransform::parentRect() const {
  const Transform* parent = transform().parent();
  return parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
}

void RectTransform::FollowParentRect() {
  const ParentFrame frame = FrameOf(transform().parent());
  FollowParentRect(frame.size, frame.pivot);
}

void RectTransform::FollowParentRect(const Vec2& parentSize, const Vec2& parentPivot) {
  const Transform* parent = transform().parent();
  const ObjectId parentId = parent ? parent->gameObject().Id() : ObjectId{};
  const Vec2 reference = ReferencePointIn(parentSize, parentPivot);
  if (laidOut_ && parentId == laidParent_ && reference != laidReference_) {
    const Vec3& local = transform().localPosition();
    const Vec2 shift = reference - laidReference_;
    transform().setLocalPosition({local.x + shift.x, local.y + shift.y, local.z});
  }
  laidParent_ = parentId;
  laidReference_ = reference;
  laidOut_ = true;
}

}  // namespace eng
