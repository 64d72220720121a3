#pragma once
#include <optional>
#include <string_view>

#include "engine/input/Input.h"

namespace eng {

// How a game controller stands in for the keyboard, the same for every host and for scripts: a
// face button (A, B, X, Y) is also Space, Start and Back are also Escape; the user interface
// presses its focused control with the face buttons (see UiSystem).
void PressPadButton(Input& input, PadButton button);
void ReleasePadButton(Input& input, PadButton button);

// The key a controller button also presses, if any.
std::optional<Key> KeyForPadButton(PadButton button);

// "a", "b", "x", "y", "start", "back", "up", "down", "left", "right"; nullopt for anything else.
std::optional<PadButton> PadButtonNamed(std::string_view name);

}  // namespace eng
