#include "engine/input/Input.h"

namespace eng {

void Input::BeginFrame() {
  keyDown_.fill(false);
  pointerDown_ = false;
  pointerUp_ = false;
}

void Input::PressKey(Key key) {
  if (!Valid(key)) return;
  if (!keyHeld_[Index(key)]) keyDown_[Index(key)] = true;
  keyHeld_[Index(key)] = true;
}

void Input::ReleaseKey(Key key) {
  if (Valid(key)) keyHeld_[Index(key)] = false;
}

void Input::PointerDown(const Vec2& position) {
  pointer_ = position;
  pointerDown_ = true;
  pointerHeld_ = true;
}

void Input::PointerUp(const Vec2& position) {
  pointer_ = position;
  pointerUp_ = true;
  pointerHeld_ = false;
}

}  // namespace eng
