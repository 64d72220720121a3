#pragma once
// The game's sounds, one voice per theme:
// jump_<id>.wav, hit_<id>.wav, split_<id>_<n>.wav, expand_<id>_<n>.wav (n = 0, 1),
// plus buy_success.wav and buy_error.wav for the theme shop.

#include "AssetJob.h"

#include <vector>

namespace assetgen {

// Adds one job per theme voice and one for the shop sounds.
void addSoundJobs(std::vector<AssetJob>& jobs);

}  // namespace assetgen
