#pragma once
// The rule for players' names is the game's own (the game checks a name before it sends it).
#include "engine/platform/PlayerName.h"

namespace scores {

using eng::CheckPlayerName;

}  // namespace scores
