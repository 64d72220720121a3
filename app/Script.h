#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/EngineMath.h"

namespace app {

enum class ScriptAction { Tap, Down, Up, Move, Key, Click, Pad, Quit };

// One scripted input event, applied when its frame starts.
struct ScriptEvent {
  int64_t frame = 0;
  ScriptAction action = ScriptAction::Tap;
  std::optional<eng::Vec2> position;  // screen pixels; none: the screen centre
  std::string argument;               // key name, controller button name or scene path
  int line = 0;
};

// Parses a script: one event a line, "FRAME EVENT [ARGS]", '#' starts a comment.
// On the first bad line returns nullopt with "script:LINE: message" in `error`.
// The last frame a script may name: over 46 hours of play at 60 frames a second, yet a headless
// run gets there in minutes. A later event (above all a later `quit`) would never come.
inline constexpr int64_t kLastScriptFrame = 9'999'999;

// Events come back sorted by frame, keeping file order within a frame.
std::optional<std::vector<ScriptEvent>> ParseScript(const std::string& text, std::string& error);

}  // namespace app
