#pragma once
// The game's application icon: a block about to hop onto a stack of platforms, on a rounded
// square of the first palette's colours. Drawn at every hicolor size the desktop menus use, as
// app_icon_<N>.png (N = 16, 24, 32, 48, 64, 128, 256, 512); for the browser build's web app also
// web_icon_192.png, web_icon_512.png and web_icon_maskable_512.png (edge to edge, the drawing
// inside the middle 80% that every phone's mask keeps).

#include "AssetJob.h"

#include <vector>

namespace assetgen {

// The sizes in pixels, smallest first.
const std::vector<int>& appIconSizes();

// Adds one job that draws the icon at every size.
void addAppIconJobs(std::vector<AssetJob>& jobs);

}  // namespace assetgen
