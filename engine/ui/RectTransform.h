#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/EngineMath.h"

namespace eng {

// Layout of a user-interface object inside its parent's rectangle, in canvas units.
// The object's Transform stays the truth for position: localPosition is the offset of this pivot
// from the parent's pivot, and the anchored position is derived from it (and written through it).
class RectTransform : public Behaviour<RectTransform> {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  // Size beyond what the anchors span (equal to the size when both anchors meet).
  Vec2 sizeDelta{100.0f, 100.0f};

  // Pivot position relative to the anchor reference point, in canvas units.
  Vec2 anchoredPosition() const;
  void setAnchoredPosition(const Vec2& p);
  // Width and height of the rectangle, in canvas units.
  Vec2 size() const;
  // Sets the size along both axes (adjusting sizeDelta for the anchors' span).
  void setSize(const Vec2& size);
  // Parent's rectangle, or the canvas's when this is a direct child of it.
  RectTransform* parentRect() const;
};

}  // namespace eng
