#pragma once
#include "content/ContentPaths.h"

namespace eng {
class Engine;
}

namespace content {

// Builds the whole main scene in code, from the data files and generated assets under `paths`,
// and runs its creation steps. Call once per engine, after its backends are added.
void BuildMainScene(eng::Engine& engine, const ContentPaths& paths);

}  // namespace content
