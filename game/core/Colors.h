#pragma once
#include <memory>
#include <vector>

#include "engine/scene/EngineMath.h"

namespace game {

// One colour set of the background and the block. Shared by reference (ColorsPtr): a panel keeps
// the set it was given even after the registry's working set has been replaced.
struct Colors {
  // Always two entries: a panel's main colour and its second colour (also the floor's colour).
  std::vector<eng::Color> gradient = std::vector<eng::Color>(2, eng::Color(0.0f));
  eng::Color player{0.0f};    // the block
  eng::Color platform{0.0f};  // new platforms
};

using ColorsPtr = std::shared_ptr<Colors>;

}  // namespace game
