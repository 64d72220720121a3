#pragma once
#include "app/Options.h"

namespace app {

// Runs the game as the options ask (headless or in a window) and returns the exit status.
int RunGame(const Options& options);

}  // namespace app
