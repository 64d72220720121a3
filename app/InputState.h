#pragma once
#include <array>
#include <vector>

#include "app/Replay.h"
#include "engine/input/Input.h"

namespace app {

// All an engine Input shows the game in one frame, read through its getters.
struct InputState {
  static constexpr size_t kKeys = static_cast<size_t>(eng::Key::Count);
  static constexpr size_t kPads = static_cast<size_t>(eng::PadButton::Count);
  std::array<bool, kKeys> keyDown{}, keyUp{}, keyHeld{};
  std::array<bool, kPads> padDown{}, padUp{}, padHeld{};
  bool pointerDown = false, pointerUp = false, pointerHeld = false;
  eng::Vec2 pointer{0.0f};

  static InputState Of(const eng::Input& input);
  // Pointer position compared bit for bit.
  bool operator==(const InputState& other) const;

  // The input calls that take an Input showing `before` (after its BeginFrame) to show `after`.
  static std::vector<ReplayEvent> Changes(const InputState& before, const InputState& after, int64_t frame);
};

// Makes the input calls a frame's input events stand for, on an input whose BeginFrame has run:
// drops first, then BeginFrame again (their flags are gone by the frame), then the rest. Other
// events are left alone.
void ApplyInputEvents(eng::Input& input, const std::vector<ReplayEvent>& frameEvents);

}  // namespace app
