#pragma once
#include <string>

namespace eng {

class RenderSystem;

// Draws the current frame offscreen at the screen size and writes it as an opaque PNG.
// A headless (Null) system is switched to offscreen drawing first. False, with a warning in the
// log, when no GL context can be had or the file cannot be written; never throws or crashes.
bool SaveScreenshot(RenderSystem& renderSystem, const std::string& pngPath);

}  // namespace eng
