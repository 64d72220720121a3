#pragma once
#include <string>

#include "engine/render/Texture.h"
#include "game/core/SoundSet.h"

namespace game {

// One theme: textures with their masks (set under "_MaskTex") for block, platforms, panels and
// floor, and its sounds.
struct LevelTheme {
  std::string name = "Default";
  eng::TexturePtr player, playerMask;
  eng::TexturePtr platform, platformMask;
  eng::TexturePtr bg, bgMask;
  eng::TexturePtr floor, floorMask;
  SoundSet soundSet;
};

}  // namespace game
