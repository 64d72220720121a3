#pragma once
#include <chrono>

#include "app/Options.h"
#include "engine/scene/Engine.h"

namespace app {

// The engine's showcase: textured and masked quads, a gradient panel, sprites with alpha, a
// blurred texture and text in English and Russian. Shown by `hoplark --demo-scene`.
void BuildDemoScene(eng::Engine& engine);

// Runs the showcase in a window, or headless for a few frames (and a screenshot if asked).
// A windowed run logs the time from `startedAt` to its first presented frame.
int RunDemo(const Options& options, std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now());

}  // namespace app
