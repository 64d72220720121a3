#pragma once
#include <chrono>

#include "app/Options.h"

namespace app {

// Runs the game as the options ask (headless or in a window) and returns the exit status.
// `startedAt` is when the process began its work; a windowed run logs the time to its first frame.
int RunGame(const Options& options, std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now());

}  // namespace app
