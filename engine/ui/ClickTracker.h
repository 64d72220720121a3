#pragma once
#include "engine/scene/EngineMath.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Button.h"

namespace eng {

// Follows one press of the primary pointer from the button it began on to its release.
// A click needs the release over that same button, with the pointer never having strayed more than
// the drag threshold from where it went down (a drag is not a click).
class ClickTracker {
 public:
  // The pointer went down at `position` over `button` (null: over no button).
  void Press(Button* button, const Vec2& position);
  // The pointer is held at `position`; past `dragThreshold` pixels the press becomes a drag.
  void Hold(const Vec2& position, float dragThreshold);
  // The pointer went up at `position` over `under`. Returns the button to click, or null.
  Button* Release(Button* under, const Vec2& position, float dragThreshold);

  // The button the current press began on, while the pointer is held (null otherwise).
  Button* pressedButton() const { return pressed_.Get(); }
  bool dragging() const { return dragging_; }

 private:
  void Clear();

  Ref<Button> pressed_;
  Vec2 pressPosition_{0.0f};
  bool dragging_ = false;
};

}  // namespace eng
