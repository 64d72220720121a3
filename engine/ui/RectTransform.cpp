#include "engine/ui/RectTransform.h"

namespace eng {

// First linkable form; the layout arrives with the UI system.
Vec2 RectTransform::anchoredPosition() const { return Vec2(0.0f); }
void RectTransform::setAnchoredPosition(const Vec2& p) { (void)p; }
Vec2 RectTransform::size() const { return sizeDelta; }
void RectTransform::setSize(const Vec2& s) { sizeDelta = s; }
RectTransform* RectTransform::parentRect() const { return nullptr; }

}  // namespace eng
