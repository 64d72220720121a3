/*
 * Turns a pointer's press, hold and release into at most one button click, keeping the button's
 * pressed flag in step.
 */
#include "engine/ui/ClickTracker.h"

#include <glm/geometric.hpp>

namespace eng {
namespace {

bool Beyond(const Vec2& from, const Vec2& to, float threshold) {
  const Vec2 d = to - from;
  const float squared = glm::dot(d, d);
  // With a threshold of 10, a move of (6, 8) gives 100 and already counts. A threshold of 0 still
  // needs some movement.
  return squared > 0.0f && squared >= threshold * threshold;
}

}  // namespace

void ClickTracker::Clear() {
  if (Button* b = pressed_.Get()) b->pressed = false;
  pressed_.Reset();
  dragging_ = false;
}

void ClickTracker::Press(Button* button, const Vec2& position) {
  Clear();
  pressed_ = Ref<Button>(button);
  pressPosition_ = position;
  if (button) button->pressed = true;
}

void ClickTracker::Hold(const Vec2& position, float dragThreshold) {
  if (pressed_ && Beyond(pressPosition_, position, dragThreshold)) dragging_ = true;
}

Button* ClickTracker::Release(Button* under, const Vec2& position, float dragThreshold) {
  // Movement since the last Hold can still make this a drag.
  Hold(position, dragThreshold);
  Button* pressed = pressed_.Get();
  const bool click = pressed && under == pressed && !dragging_;
  Clear();
  return click ? pressed : nullptr;
}

}  // namespace eng
