#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/EngineMath.h"

namespace eng {

// Layout of a user-interface object inside its parent's rectangle, in canvas units.
// The object's Transform stays the truth for position: localPosition is the offset of this pivot
// from the parent's pivot, and the anchored position is derived from it (and written through it).
class RectTransform : public Behaviour<RectTransform> {
 public:
  using NoSubclasses = RectTransform;

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  // Size beyond what the anchors span (equal to the size when both anchors meet).
  Vec2 sizeDelta{100.0f, 100.0f};

  // Pivot position relative to the anchor reference point, in canvas units.
  Vec2 anchoredPosition() const;
  void setAnchoredPosition(const Vec2& p);
  // Width and height of the rectangle, in canvas units. On a canvas object: the canvas's size.
  Vec2 size() const;
  // Sets the size along both axes (adjusting sizeDelta for the anchors' span).
  void setSize(const Vec2& size);
  // Parent's rectangle, or the canvas's when this is a direct child of it.
  // Null when the parent has no RectTransform (a canvas object may have none).
  RectTransform* parentRect() const;

  // Size of the parent's rectangle in canvas units (the canvas's size for a canvas child; 0 without one).
  Vec2 parentSize() const;
  // Where the parent's pivot sits in its rectangle ((0.5, 0.5) for the canvas or without a parent rectangle).
  Vec2 parentPivot() const;
  // The point the anchors pick inside the parent's rectangle (interpolated by this pivot for split
  // anchors), relative to the parent's pivot, in the parent's units.
  Vec2 anchorReferencePoint() const;
  // Corners of this rectangle relative to this object's pivot, in its own units.
  Vec2 rectMin() const { return -pivot * size(); }
  Vec2 rectMax() const { return (Vec2(1.0f) - pivot) * size(); }
  // Sets both anchors and the pivot to one point (a corner is (1, 1) for top-right, and so on).
  void AnchorAt(const Vec2& point) { anchorMin = anchorMax = pivot = point; }

  // UI system, once per layout: when the same parent's rectangle moved or resized since the last
  // layout, shifts localPosition so the anchored position stays (an element pinned to a corner keeps
  // its margin on every screen). A new parent, or the first layout, only records the reference point.
  void FollowParentRect();

  // The same sums for a parent rectangle already known (the layout walks top-down and passes it on).
  Vec2 SizeIn(const Vec2& parentSize) const { return sizeDelta + (anchorMax - anchorMin) * parentSize; }
  Vec2 ReferencePointIn(const Vec2& parentSize, const Vec2& parentPivot) const;
  void FollowParentRect(const Vec2& parentSize, const Vec2& parentPivot);

 private:
  ObjectId laidParent_;
  Vec2 laidReference_{0.0f};
  bool laidOut_ = false;
};

}  // namespace eng
