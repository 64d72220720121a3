#pragma once
#include "app/Options.h"
#include "engine/scene/Engine.h"

namespace app {

// The engine's showcase: textured and masked quads, a gradient panel, sprites with alpha, a
// blurred texture and text in English and Russian. Shown by `hoplark --demo-scene`.
void BuildDemoScene(eng::Engine& engine);

// Runs the showcase in a window, or headless for a few frames (and a screenshot if asked).
int RunDemo(const Options& options);

}  // namespace app
