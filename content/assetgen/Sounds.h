#pragma once
// The game's sounds, one voice per theme, as Ogg Vorbis:
// jump_<id>.ogg, hit_<id>.ogg, split_<id>_<n>.ogg, expand_<id>_<n>.ogg (n = 0, 1),
// plus buy_success.ogg and buy_error.ogg for the theme shop.

#include "AssetJob.h"

#include <vector>

namespace assetgen {

// Adds one job per theme voice and one for the shop sounds.
void addSoundJobs(std::vector<AssetJob>& jobs);

}  // namespace assetgen
