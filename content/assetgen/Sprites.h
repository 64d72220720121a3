#pragma once
// User-interface and effect sprites: white shapes with straight alpha, so that the
// game tints them with any colour. Files: sprite_white, sprite_round, sprite_circle,
// sprite_hitMid, sprite_hitSide, sprite_icon, sprite_play, sprite_soundOn,
// sprite_soundOff, sprite_themes, sprite_leaderboard, sprite_share, sprite_lock, sprite_lockOpen,
// sprite_shadow (shadow tiles and dust speck), sprite_glow (.png).

#include "AssetJob.h"

#include <vector>

namespace assetgen {

// Adds one job that draws all sprites (they are small).
void addSpriteJobs(std::vector<AssetJob>& jobs);

}  // namespace assetgen
