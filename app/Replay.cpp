/*
 * Gives replay data exact equality, copies screen and density fields between a replay and the
 * engine's Device, range-checks them, and decides which preference keys are kept. Floats are
 * compared by their bits throughout, so two replays are equal only when their numbers match
 * exactly. Replay's equality builds on that of the device and the events it holds.
 */
#include "app/Replay.h"

#include <cmath>
#include "app/FloatBits.h"

#include "app/Options.h"
#include "engine/platform/Device.h"

namespace app {
namespace {

bool SameBits(float a, float b) { return FloatBits(a) == FloatBits(b); }

// Refuses NaN, infinities and negative values; zero passes.
bool SaneFloat(float f) { return std::isfinite(f) && f >= 0.0f; }

}  // namespace

bool ReplayDevice::operator==(const ReplayDevice& o) const {
  return screenWidth == o.screenWidth && screenHeight == o.screenHeight && surfaceWidth == o.surfaceWidth &&
         surfaceHeight == o.surfaceHeight && screenX == o.screenX && screenY == o.screenY &&
         SameBits(portraitRatio, o.portraitRatio) && SameBits(dpi, o.dpi) && SameBits(usualDpi, o.usualDpi);
}

ReplayDevice ReplayDevice::Of(const eng::Device& d) {
  // The values go in by position, so this order must follow ReplayDevice's own; many share a type,
  // and a swap would still compile.
  return {d.screenWidth, d.screenHeight,  d.surfaceWidth, d.surfaceHeight, d.screenX,
          d.screenY,     d.portraitRatio, d.dpi,          d.usualDpi};
}

void ReplayDevice::ApplyTo(eng::Device& d) const {
  d.screenWidth = screenWidth;
  d.screenHeight = screenHeight;
  d.surfaceWidth = surfaceWidth;
  d.surfaceHeight = surfaceHeight;
  d.screenX = screenX;
  d.screenY = screenY;
  d.portraitRatio = portraitRatio;
  d.dpi = dpi;
  d.usualDpi = usualDpi;
}

bool ReplayDevice::Sane() const {
  // A screen needs at least one pixel each way, whereas a surface may be 0. Positions may be
  // negative, down to -kMaxPixels.
  auto size = [](int v, int least) { return v >= least && v <= kMaxPixels; };
  auto place = [](int v) { return v >= -kMaxPixels && v <= kMaxPixels; };
  return size(screenWidth, 1) && size(screenHeight, 1) && size(surfaceWidth, 0) && size(surfaceHeight, 0) &&
         place(screenX) && place(screenY) && SaneFloat(portraitRatio) && SaneFloat(dpi) && SaneFloat(usualDpi);
}

bool ReplayEvent::operator==(const ReplayEvent& o) const {
  if (frame != o.frame || op != o.op) return false;
  // Only the field that the op uses is compared: two KeyPress events with the same frame and index
  // are equal whatever their positions hold.
  switch (op) {
    case ReplayOp::KeyPress:
    case ReplayOp::KeyRelease:
    case ReplayOp::PadPress:
    case ReplayOp::PadRelease:
    case ReplayOp::KeyDrop:
    case ReplayOp::PadDrop: return index == o.index;
    case ReplayOp::PointerDown:
    case ReplayOp::PointerUp:
    case ReplayOp::PointerMove:
    case ReplayOp::PointerDrop: return SameBits(position.x, o.position.x) && SameBits(position.y, o.position.y);
    case ReplayOp::FrameStep: return SameBits(dt, o.dt);
    case ReplayOp::DeviceChange: return device == o.device;
    case ReplayOp::Player: return text == o.text;
  }
  // Reached by an op outside the cases above, which therefore equals nothing, itself included.
  return false;
}

bool Replay::operator==(const Replay& o) const {
  return version == o.version && content == o.content && seed == o.seed && language == o.language &&
         player == o.player && device == o.device && SameBits(dt, o.dt) && prefs == o.prefs &&
         claimedScore == o.claimedScore && state == o.state && frames == o.frames && events == o.events;
}

bool ReplayKeepsPref(const std::string& key) {
  static const char* const kKept[] = {"SystemCounter", "RateCounter", "SoundVolume", "BestScore",
                                      "ScoreTotal",    "LastTheme",   "Hash"};
  // These names must match in full; only "LevelID_" works as a prefix, so "LevelID_3" is kept.
  for (const char* k : kKept)
    if (key == k) return true;
  return key.starts_with("LevelID_");
}

std::string ReplayGameVersion() { return VersionText(); }

}  // namespace app
