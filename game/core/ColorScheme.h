#pragma once
#include <vector>

#include "engine/scene/EngineMath.h"

namespace game {

// One palette of the content: entries 0 and 1 of `gradient` colour a panel; one of `player` is
// picked at random for the block and the platforms. Needs at least two gradient colours and one block colour.
struct ColorScheme {
  std::vector<eng::Color> gradient;
  std::vector<eng::Color> player;
};

}  // namespace game
