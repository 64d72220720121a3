/*
 * Reports controller buttons to Input both as themselves and, where a mapping exists, as a
 * keyboard key. Press and release look up the same mapping, so the key that went down is the one
 * that comes up.
 */
#include "engine/input/PadBinding.h"

#include <array>
#include <utility>

namespace eng {

std::optional<Key> KeyForPadButton(PadButton button) {
  switch (button) {
    case PadButton::A:
    case PadButton::B:
    case PadButton::X:
    case PadButton::Y: return Key::Space;
    case PadButton::Start:
    case PadButton::Back: return Key::Escape;
    // Up, Down, Left and Right land here and so act as pad buttons only.
    default: return std::nullopt;
  }
}

void PressPadButton(Input& input, PadButton button) {
  input.PressPad(button);
  if (const auto key = KeyForPadButton(button)) input.PressKey(*key);
}

void ReleasePadButton(Input& input, PadButton button) {
  input.ReleasePad(button);
  if (const auto key = KeyForPadButton(button)) input.ReleaseKey(*key);
}

std::optional<PadButton> PadButtonNamed(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, PadButton>, 10> kNames = {{
      {"a", PadButton::A},
      {"b", PadButton::B},
      {"x", PadButton::X},
      {"y", PadButton::Y},
      {"start", PadButton::Start},
      {"back", PadButton::Back},
      {"up", PadButton::Up},
      {"down", PadButton::Down},
      {"left", PadButton::Left},
      {"right", PadButton::Right},
  }};
  // Exact, case-sensitive match: "a" gives PadButton::A, while "A" or an empty name falls through
  // to nullopt.
  for (const auto& [text, button] : kNames)
    if (text == name) return button;
  return std::nullopt;
}

}  // namespace eng
