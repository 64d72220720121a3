#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/AndroidBridge.h"
#include "engine/platform/GamesService.h"
#include "engine/platform/MainThreadQueue.h"

namespace eng {

// Facts about the device the game runs on, and the few services it asks of the platform.
// Hosts fill the facts (window size, locale, DPI) and hook the services; headless hosts only record.
class Device {
 public:
  Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Screen size in pixels: the part of the surface the game's view fills (see ScreenFit).
  int screenWidth = 540;
  int screenHeight = 960;
  // The whole surface drawn on (window drawable, screenshot) in pixels; 0 means the screen itself.
  int surfaceWidth = 0;
  int surfaceHeight = 0;
  // Lower-left corner of the screen inside the surface, in surface pixels (bars lie beside it).
  int screenX = 0;
  int screenY = 0;
  // Where the world is drawn in the surface: the screen and the margins around it that a phone's
  // notch, rounded corners or home bar cover (the scene fills them; the controls, laid out on the
  // screen, keep out of them). A width of 0: the screen itself (see ScreenFit).
  int viewX = 0;
  int viewY = 0;
  int viewWidth = 0;
  int viewHeight = 0;
  // Height-to-width ratio of the strip a landscape or square surface shows the game's view in, with
  // bars beside it (portrait surfaces are filled whatever their shape). 0: never any bars.
  float portraitRatio = 0.0f;
  // Dots per inch; 0 when the display does not say.
  float dpi = 0.0f;
  // The platform's usual density, for when the display does not say.
#ifdef __ANDROID__
  float usualDpi = 160.0f;
#else
  float usualDpi = 96.0f;
#endif
  // System language as a lower-case ISO 639-1 code ("en", "ru", "uk", ...).
  std::string language = "en";
  // Whether the screen may dim while the game runs.
  bool screenSleepAllowed = true;

  // Opens a URI with the platform's handler (never a shell). False when it could not.
  bool OpenUri(const std::string& uri);
  void SetClipboardText(const std::string& text);
  std::string GetClipboardText() const;

  // Hooks a host installs; without them the calls are only recorded.
  std::function<bool(const std::string&)> openUriHook;
  std::function<void(const std::string&)> setClipboardHook;
  std::function<std::string()> getClipboardHook;

  // The replay of the run so far (the compact bytes), up to and with the frame now running,
  // claiming `claimedScore`: what a score report carries. Empty when the host records no replay.
  std::string RunReplay(int64_t claimedScore) const {
    return runReplayHook ? runReplayHook(claimedScore) : std::string();
  }
  std::function<std::string(int64_t)> runReplayHook;
  // Asks the host to play a replay (its file's bytes, either form) in the view in place of the
  // game (the leaderboard screen's "watch" hands downloaded runs here), until it ends or the player leaves it (Escape
  // or back); the game then starts afresh on the menu. Takes effect after the frame. False when the host cannot
  // (headless) or the bytes are no replay.
  bool WatchReplay(std::string bytes) const { return watchReplayHook && watchReplayHook(std::move(bytes)); }
  std::function<bool(std::string)> watchReplayHook;

  // Every URI asked for, in order (tests and the dump read it).
  const std::vector<std::string>& openedUris() const { return openedUris_; }

  // The games service (leaderboard); its answers arrive through DeliverAnswers(). A host installs
  // the platform's client; without one every call answers a failure.
  GamesService& gamesService() { return gamesService_; }
  // Calls into Android. By default a stand-in that takes text shares onto the clipboard.
  AndroidBridge& androidBridge() { return *androidBridge_; }
  void SetAndroidBridge(std::unique_ptr<AndroidBridge> bridge);
  // Where platform services post their answers from any thread.
  const std::shared_ptr<MainThreadQueue>& answers() const { return answers_; }
  // Runs the answers that arrived since the last call; the engine calls it between frames.
  void DeliverAnswers() { answers_->Deliver(); }

 private:
  std::shared_ptr<MainThreadQueue> answers_ = std::make_shared<MainThreadQueue>();
  GamesService gamesService_{answers_};
  std::unique_ptr<AndroidBridge> androidBridge_;
  std::vector<std::string> openedUris_;
  std::string clipboard_;
};

}  // namespace eng
