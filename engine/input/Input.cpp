/*
 * Keeps two kinds of state: held flags, which last until a release, and went-down and went-up
 * flags, which BeginFrame clears. A key pressed and released within one frame therefore has both
 * of the latter set and is no longer held.
 */
#include "engine/input/Input.h"

namespace eng {

void Input::BeginFrame() {
  keyDown_.fill(false);
  keyUp_.fill(false);
  padDown_.fill(false);
  padUp_.fill(false);
  pointerDown_ = false;
  pointerUp_ = false;
  keyOrPadEvent_ = false;
}

void Input::PressKey(Key key) {
  if (!Valid(key)) return;
  // Tested before the held flag is set, so a repeated press raises nothing new.
  if (!keyHeld_[Index(key)]) keyDown_[Index(key)] = keyOrPadEvent_ = true;
  keyHeld_[Index(key)] = true;
}

void Input::ReleaseKey(Key key) {
  if (!Valid(key) || !keyHeld_[Index(key)]) return;
  keyHeld_[Index(key)] = false;
  keyUp_[Index(key)] = keyOrPadEvent_ = true;
}

// Unlike keys, the pointer is not compared with its held state, and it leaves keyOrPadEvent_
// alone.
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

void Input::PressPad(PadButton button) {
  if (!Valid(button)) return;
  if (!padHeld_[Index(button)]) padDown_[Index(button)] = keyOrPadEvent_ = true;
  padHeld_[Index(button)] = true;
}

void Input::ReleasePad(PadButton button) {
  if (!Valid(button) || !padHeld_[Index(button)]) return;
  padHeld_[Index(button)] = false;
  padUp_[Index(button)] = keyOrPadEvent_ = true;
}

bool Input::FaceButtonWentDown() const {
  return GetPadDown(PadButton::A) || GetPadDown(PadButton::B) || GetPadDown(PadButton::X) || GetPadDown(PadButton::Y);
}

bool Input::FaceButtonWentUp() const {
  return GetPadUp(PadButton::A) || GetPadUp(PadButton::B) || GetPadUp(PadButton::X) || GetPadUp(PadButton::Y);
}

}  // namespace eng
