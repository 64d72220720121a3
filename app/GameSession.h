#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/store/PrefEntry.h"

namespace app {

class ReplayRecorder;

// How to set up one run of the game.
struct SessionOptions {
  uint64_t seed = 1;
  int width = 540;  // screen pixels
  int height = 960;
  float dpi = 0.0f;
  std::string language = "en";
  // Preferences store file; empty means a fresh in-memory store (tests).
  std::string prefsPath;
  // The shared board's settings given for this run (see eng::ResolveScoresSettings); what is not
  // given comes from the preferences store. The service's address: empty: the setting; "off": none.
  std::string scoresServer;
  // The player's name on the shared board; none: the setting, else the system user's.
  std::optional<std::string> playerName;
  // Keep what was given above as the settings for later launches (it came from the command line).
  bool keepScoresServer = false;
  bool keepPlayerName = false;
  // Open a sound device (windowed runs); headless runs stay silent.
  bool sound = false;
  // Echo the engine log to stderr.
  bool echoLog = false;
  // Runs after the device facts above are set and before the scene is built (a window host
  // puts the real device's facts and services here).
  std::function<void(eng::Engine&)> configure;
  // Values put into the fresh in-memory store before the scene is built (a replay's launch state);
  // used only when prefsPath is empty.
  std::vector<eng::PrefEntry> initialPrefs;
  // Runs once the store is open and the device configured, just before the scene is built (a
  // recorder takes the launch state here).
  std::function<void(eng::Engine&)> beforeScene;
  // Record the run as a replay (see recorder()); a playback that only checks a replay need not.
  bool record = true;
  // Nothing of the run is drawn, heard or dumped: decoration is left out (Engine::showsNothing).
  bool showsNothing = false;
};

// The whole game on an engine with the headless backends (physics, silent or real audio, UI layout),
// the main scene built and its creation steps run. Hosts add drawing and feed input; tests drive it.
class GameSession {
 public:
  explicit GameSession(const SessionOptions& options);
  ~GameSession();

  eng::Engine& engine() { return *engine_; }
  // The run's replay so far, whoever feeds the frames; nullptr when not recording.
  ReplayRecorder* recorder() { return recorder_.get(); }

  // Runs one frame of `dt` seconds with the input already fed.
  void Frame(float dt = 1.0f / 60.0f);
  // Runs n frames with no input.
  void Frames(int n, float dt = 1.0f / 60.0f);
  // Primary pointer down at the screen centre in this frame, up in the next; runs both frames.
  void Tap(float dt = 1.0f / 60.0f);
  // Space key down for one frame; runs it.
  void PressSpace(float dt = 1.0f / 60.0f);
  // Between frames: gives the games service client at most `limit` to finish what it has under
  // way (a sign-in, reports due) and delivers its answers, so that a sign-in is stored and its
  // player id set. A headless run does this before its first round, every run when it closes.
  // True when the client was left idle.
  bool SettleScores(std::chrono::milliseconds limit);
  // The score service this run reports to; empty: none (the local board only).
  const std::string& scoresServer() const { return scoresServer_; }

 private:
  std::unique_ptr<ReplayRecorder> recorder_;  // before the engine: it goes after it
  std::unique_ptr<eng::Engine> engine_;
  std::string scoresServer_;
};

}  // namespace app
