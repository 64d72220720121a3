#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "app/Replay.h"

namespace app {

// A replay in either form, told apart by its first bytes.
std::optional<Replay> ParseReplay(std::string_view bytes, std::string& error);
// Reads a replay file (a regular file of sane size, either form).
std::optional<Replay> ReadReplayFile(const std::string& path, std::string& error);
// Writes the readable form when the name ends in ".txt", else the compact one. False when the
// file cannot be written.
bool WriteReplayFile(const std::string& path, const Replay& replay);

}  // namespace app
