#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"

namespace game {

// The sounds of one theme. Empty lists and null clips are allowed: they play nothing.
struct SoundSet {
  std::vector<eng::AudioClipPtr> split;   // one at random when a piece is cut off the block
  eng::AudioClipPtr jump;                 // becomes the first jump clip when the theme is chosen
  eng::AudioClipPtr hit;                  // becomes the perfect-landing effect's clip
  std::vector<eng::AudioClipPtr> expand;  // one at random when a platform widens
};

}  // namespace game
