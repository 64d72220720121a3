#pragma once
#include <nlohmann/json.hpp>

#include "engine/scene/Engine.h"

namespace app {

// The decoration of the world for the dump's "world" key: shadow frames and their tiles (with the
// block's shadow in detail), dust specks (how many show, how often they were placed) and each
// blur effect's state.
nlohmann::json DumpWorld(eng::Engine& engine);

}  // namespace app
