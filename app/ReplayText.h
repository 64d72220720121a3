#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "app/Replay.h"

namespace app {

// The readable replay: header lines ("hoplark-replay 1", "seed 4", "pref BestScore 12", ...), then
// one event a line as in a script, "FRAME EVENT [ARGS]" ("12 down 270 480", "13 up 270 480").
// Floats are written with 9 significant digits, which gives back the same float bit for bit.
std::string ReplayToText(const Replay& replay);
// nullopt with "replay:LINE: message" in `error` on the first bad line.
std::optional<Replay> ReplayFromText(std::string_view text, std::string& error);
// True when the text starts as a readable replay does.
bool LooksLikeTextReplay(std::string_view text);

}  // namespace app
