#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/EngineMath.h"
#include "engine/store/PrefEntry.h"

namespace eng {
class Device;
class Engine;
}  // namespace eng

namespace app {

// The device facts the game reads, as a replay keeps them (at the start and at every change).
struct ReplayDevice {
  int screenWidth = 540;
  int screenHeight = 960;
  int surfaceWidth = 0;
  int surfaceHeight = 0;
  int screenX = 0;
  int screenY = 0;
  float portraitRatio = 0.0f;
  float dpi = 0.0f;
  float usualDpi = 96.0f;
  // Bit for bit: a replay must see the very floats the game saw.
  bool operator==(const ReplayDevice& other) const;

  static ReplayDevice Of(const eng::Device& device);
  void ApplyTo(eng::Device& device) const;
  // The sizes lie in [0, kMaxPixels] (screens at least 1), the floats are finite and not negative.
  bool Sane() const;
  static constexpr int kMaxPixels = 1 << 15;
};

// What happens at the start of one frame, before the frame runs. Input events are the engine
// input's own calls, in the order they are to be made.
enum class ReplayOp : uint8_t {
  KeyPress,      // index: eng::Key
  KeyRelease,    // index: eng::Key
  PadPress,      // index: eng::PadButton
  PadRelease,    // index: eng::PadButton
  PointerDown,   // position
  PointerUp,     // position
  PointerMove,   // position
  FrameStep,     // dt: this frame's and every later frame's step, until the next one
  DeviceChange,  // device
  Player,        // text: the player id from this frame on
  // Releases made before the frame's Input::BeginFrame, so no went-up flag shows (a test's
  // helper may do that); they come first in their frame.
  KeyDrop,      // index: eng::Key
  PadDrop,      // index: eng::PadButton
  PointerDrop,  // position
};

struct ReplayEvent {
  int64_t frame = 0;
  ReplayOp op = ReplayOp::KeyPress;
  int index = 0;
  eng::Vec2 position{0.0f};  // screen pixels
  float dt = 0.0f;
  ReplayDevice device;
  std::string text;
  bool operator==(const ReplayEvent& other) const;
};

// A recorded run: everything from outside the game that its state depends on, from a fresh start
// (launch) to the end of the round it claims, and the score that round reached.
struct Replay {
  std::string version;  // the game's version text
  std::string content;  // digest of the content data (see ContentDigest)
  uint64_t seed = 1;    // of the engine's random source
  std::string language = "en";
  std::string player;  // bound at launch ("" before the first sign-in)
  ReplayDevice device;
  float dt = 1.0f / 60.0f;            // frame step of frame 0 on
  std::vector<eng::PrefEntry> prefs;  // the store as the game found it at launch
  int64_t claimedScore = 0;
  // The StateFingerprint before the last frame ran (empty: none given); a playback that parts
  // from the recorded run anywhere before it shows another.
  std::string state;
  int64_t frames = 0;               // frames 0 to frames - 1 are played
  std::vector<ReplayEvent> events;  // ordered by frame; in a frame, in the order to apply them
  bool operator==(const Replay& other) const;

  // The largest number of frames a replay may name: ten hours at 60 frames a second.
  static constexpr int64_t kMaxFrames = 10LL * 60 * 60 * 60;
  // The longest text (version, content, language, player, state, a preference's key or text) and
  // the most preferences a replay may hold, in either form.
  static constexpr size_t kMaxText = 4096;
  static constexpr size_t kMaxPrefs = 4096;
};

// Preference keys a replay keeps: the game's progress and settings, never a credential.
bool ReplayKeepsPref(const std::string& key);

// The version text replays carry ("hoplark <version>").
std::string ReplayGameVersion();

}  // namespace app
