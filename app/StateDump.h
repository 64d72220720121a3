#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/Engine.h"

namespace app {

// The state of a run as JSON, for --dump and --trace: the engine's part (frame, clock, log, store,
// live objects by class) and the game's part (registry, block, camera, platforms, screens, labels).
nlohmann::json DumpState(eng::Engine& engine);

// The game's part alone; adds its keys to `out`.
void DumpGameState(eng::Engine& engine, nlohmann::json& out);

// The JSON text of a dump or trace line (indent < 0: one line). Bytes that are not UTF-8 (a damaged
// store value, a path in a log line) become U+FFFD instead of failing the whole dump.
std::string JsonText(const nlohmann::json& value, int indent = -1);

// Rounds floats to 6 significant digits so dumps stay readable and stable across runs.
nlohmann::json Num(float value);
nlohmann::json Vec(const eng::Vec2& v);
nlohmann::json Vec(const eng::Vec3& v);
nlohmann::json Vec(const eng::Color& c);

}  // namespace app
