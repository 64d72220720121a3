#pragma once
// Renders the theme patterns into texture and mask files:
// theme<id>_{player,playerMask,platform,platformMask,bg,bgMask,floor,floorMask}.png

#include "AssetJob.h"

#include <vector>

namespace assetgen {

// Adds one job per theme and surface; each makes the texture and its mask.
void addThemeTextureJobs(std::vector<AssetJob>& jobs);

}  // namespace assetgen
