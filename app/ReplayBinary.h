#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "app/Replay.h"

namespace app {

// The compact replay file: "HOPR", a format byte, the header, then one op byte per event or run
// of quiet frames (layout in DESIGN.md). A 3-minute round takes a few kilobytes.
std::string EncodeReplayBinary(const Replay& replay);
// nullopt with the reason in `error` when the bytes are not a whole, sane replay.
std::optional<Replay> DecodeReplayBinary(std::string_view bytes, std::string& error);
// True when the bytes start as a binary replay does.
bool LooksLikeBinaryReplay(std::string_view bytes);

}  // namespace app
