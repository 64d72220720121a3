#pragma once
#include <array>

#include "engine/scene/EngineMath.h"

namespace eng {

enum class Key { Space, Escape, P, F11, Enter, Count };

// Game controller buttons by place, as SDL lays them out: A at the bottom of the face buttons, B on
// the right, X on the left, Y at the top; the two small centre buttons; the direction pad.
enum class PadButton { A, B, X, Y, Start, Back, Up, Down, Left, Right, Count };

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
  // Any connected controller's button (see PadBinding for what else a press stands for).
  void PressPad(PadButton button);
  void ReleasePad(PadButton button);

  // Went down in this frame; holding a key (or the host repeating it) does not make it go down again.
  bool GetKeyDown(Key key) const { return Valid(key) && keyDown_[Index(key)]; }
  // Went up in this frame (it was held).
  bool GetKeyUp(Key key) const { return Valid(key) && keyUp_[Index(key)]; }
  bool GetKey(Key key) const { return Valid(key) && keyHeld_[Index(key)]; }
  // Controller buttons: went down or up in this frame, or held.
  bool GetPadDown(PadButton button) const { return Valid(button) && padDown_[Index(button)]; }
  bool GetPadUp(PadButton button) const { return Valid(button) && padUp_[Index(button)]; }
  bool GetPad(PadButton button) const { return Valid(button) && padHeld_[Index(button)]; }
  // A, B, X or Y went down (up) in this frame.
  bool FaceButtonWentDown() const;
  bool FaceButtonWentUp() const;
  // False when no key and no controller button went down or up in this frame: a quick test that
  // spares asking for each.
  bool KeyOrPadWentDownOrUp() const { return keyOrPadEvent_; }
  // Primary pointer (left button or first touch).
  bool PointerWentDown() const { return pointerDown_; }
  bool PointerWentUp() const { return pointerUp_; }
  bool PointerHeld() const { return pointerHeld_; }
  const Vec2& PointerPosition() const { return pointer_; }

  // A press that a user-interface control took whole (it went down and clicked in this frame) is
  // not also the game's: its went-down flag reads false for the rest of the frame. Held and
  // went-up flags stay.
  void ConsumePointerDown() { pointerDown_ = false; }
  void ConsumeKeyDown(Key key) {
    if (Valid(key)) keyDown_[Index(key)] = false;
  }
  void ConsumePadDown(PadButton button) {
    if (Valid(button)) padDown_[Index(button)] = false;
  }

 private:
  static size_t Index(Key key) { return static_cast<size_t>(key); }
  // Key::Count and stray values name no key.
  static bool Valid(Key key) { return Index(key) < static_cast<size_t>(Key::Count); }
  static size_t Index(PadButton button) { return static_cast<size_t>(button); }
  static bool Valid(PadButton button) { return Index(button) < static_cast<size_t>(PadButton::Count); }
  std::array<bool, static_cast<size_t>(Key::Count)> keyDown_{};
  std::array<bool, static_cast<size_t>(Key::Count)> keyHeld_{};
  std::array<bool, static_cast<size_t>(Key::Count)> keyUp_{};
  static constexpr size_t kPadButtons = static_cast<size_t>(PadButton::Count);
  std::array<bool, kPadButtons> padDown_{};
  std::array<bool, kPadButtons> padUp_{};
  std::array<bool, kPadButtons> padHeld_{};
  Vec2 pointer_{0.0f};
  bool pointerDown_ = false;
  bool pointerUp_ = false;
  bool pointerHeld_ = false;
  bool keyOrPadEvent_ = false;
};

}  // namespace eng
