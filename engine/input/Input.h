#pragma once
#include <array>

#include "engine/scene/EngineMath.h"

namespace eng {

enum class Key { Space, Escape, P, F11, Count };

// Input state of the current frame, fed by a host (window events or a script).
// Pointer positions are screen pixels with the origin at the bottom-left corner.
class Input {
 public:
  // Host: called before feeding a frame's events; clears the went-down/went-up flags.
  void BeginFrame();
  void PressKey(Key key);
  void ReleaseKey(Key key);
  void PointerDown(const Vec2& position);
  void PointerUp(const Vec2& position);
  void PointerMove(const Vec2& position) { pointer_ = position; }

  // Went down in this frame; holding a key (or the host repeating it) does not make it go down again.
  bool GetKeyDown(Key key) const { return Valid(key) && keyDown_[Index(key)]; }
  bool GetKey(Key key) const { return Valid(key) && keyHeld_[Index(key)]; }
  // Primary pointer (left button or first touch).
  bool PointerWentDown() const { return pointerDown_; }
  bool PointerWentUp() const { return pointerUp_; }
  bool PointerHeld() const { return pointerHeld_; }
  const Vec2& PointerPosition() const { return pointer_; }

 private:
  static size_t Index(Key key) { return static_cast<size_t>(key); }
  // Key::Count and stray values name no key.
  static bool Valid(Key key) { return Index(key) < static_cast<size_t>(Key::Count); }
  std::array<bool, static_cast<size_t>(Key::Count)> keyDown_{};
  std::array<bool, static_cast<size_t>(Key::Count)> keyHeld_{};
  Vec2 pointer_{0.0f};
  bool pointerDown_ = false;
  bool pointerUp_ = false;
  bool pointerHeld_ = false;
};

}  // namespace eng
