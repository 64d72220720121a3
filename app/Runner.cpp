#include "app/Runner.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/Autoplayer.h"
#include "app/GameSession.h"
#include "app/RoundWatcher.h"
#include "app/RunnerSignals.h"
#include "app/ScriptPlayer.h"
#include "app/StateDump.h"
#include "app/WindowHost.h"
#include "engine/platform/RegularFile.h"
#include "engine/platform/ScreenFit.h"
#include "engine/store/PreferencesStore.h"
#include "game/gameplay/CameraController.h"

namespace app {
namespace {

bool WriteJson(const std::string& path, const nlohmann::json& value) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << JsonText(value, 2) << "\n";
  return static_cast<bool>(out);
}

}  // namespace

int RunGame(const Options& o, std::chrono::steady_clock::time_point startedAt) {
  std::vector<ScriptEvent> events;
  if (!o.scriptPath.empty()) {
    std::string text, error, why;
    if (!eng::ReadRegularFile(o.scriptPath, text, why)) {
      std::cerr << "hoplark: cannot read script '" << o.scriptPath << "': " << why << "\n";
      return 2;
    }
    auto parsed = ParseScript(text, error);
    if (!parsed) {
      std::cerr << error << "\n";
      return 2;
    }
    events = std::move(*parsed);
  }
  std::ofstream trace;
  if (!o.tracePath.empty()) {
    trace.open(o.tracePath, std::ios::binary | std::ios::trunc);
    if (!trace) {
      std::cerr << "hoplark: cannot write trace '" << o.tracePath << "'\n";
      return 2;
    }
  }

  std::unique_ptr<WindowHost> window;
  SessionOptions so;
  so.seed = o.seed;
  so.prefsPath = o.prefsPath.empty() ? eng::PreferencesStore::DefaultPath() : o.prefsPath;
  so.sound = !o.headless;
  so.echoLog = !o.quiet;
  if (!o.headless) {
    window = WindowHost::Open(o.width, o.height, startedAt, o.fullscreen);
    if (!window) {
      std::cerr << "hoplark: no window could be opened; try --headless\n";
      return 1;
    }
    if (o.maxFps) window->SetMaxFps(*o.maxFps);
    if (!o.frameStatsPath.empty() && !window->RecordFrameStats(o.frameStatsPath)) {
      std::cerr << "hoplark: cannot write frame stats '" << o.frameStatsPath << "'\n";
      return 2;
    }
  }
  if (o.width) so.width = *o.width;
  if (o.height) so.height = *o.height;
  // The command line wins over what the real device says.
  so.configure = [&](eng::Engine& engine) {
    eng::Device& device = engine.device();
    // A surface wider than the portrait layout shows the game at that layout, with bars beside it.
    device.portraitRatio = game::CameraController::kStandardRatio;
    // A window's drawable is its surface (the window was opened at --size); headless, --size is.
    if (window) window->ApplyDeviceFacts(engine);
    else eng::ApplySurface(device, so.width, so.height);
    if (o.dpi) device.dpi = *o.dpi;
    if (!o.language.empty()) device.language = o.language;
  };

  GameSession session(so);
  eng::Engine& engine = session.engine();
  if (window) window->Attach(engine);

  ScriptPlayer script(std::move(events));
  std::unique_ptr<Autoplayer> autoplayer;
  if (o.autoplay != AutoplayMode::None) autoplayer = std::make_unique<Autoplayer>(o.autoplay, o.roundLength, o.seed);
  RoundWatcher rounds;

  // A window is closed through its own events (SDL turns these signals into a quit); a headless run
  // stops at the end of its frame and reports the signal in its exit status.
  std::optional<RunnerSignals> signals;
  if (!window) signals.emplace();

  std::optional<int64_t> frameLimit = o.frames;
  if (o.headless && !frameLimit && !o.rounds && !script.HasQuitEvent()) frameLimit = 600;

  for (int64_t frame = 0;; ++frame) {
    if (frameLimit && frame >= *frameLimit) break;
    engine.input().BeginFrame();
    float dt = o.dt;
    if (window) dt = window->PumpEvents(engine);
    script.Apply(engine, frame);
    if (autoplayer) autoplayer->Apply(engine);
    engine.Frame(dt);
    if (trace.is_open() && frame % o.traceEvery == 0) trace << JsonText(DumpState(engine)) << "\n";
    RoundResult result;
    if (rounds.Update(result)) {
      if (autoplayer) std::cout << result.Line() << std::endl;
      if (o.rounds && rounds.roundsEnded() >= *o.rounds) break;
    }
    if (script.quitRequested() || engine.quitRequested()) break;
    if (signals && signals->Received()) {
      engine.log().Info("Runner: stopped by signal " + std::to_string(signals->Received()) + " after frame " +
                        std::to_string(frame));
      break;
    }
  }

  int status = 0;
  if (!o.screenshotPath.empty()) {
    if (!SaveScreenshot(engine, o.screenshotPath)) {
      std::cerr << "hoplark: could not save the screenshot '" << o.screenshotPath << "'\n";
      status = 1;
    }
  }
  if (!o.dumpPath.empty() && !WriteJson(o.dumpPath, DumpState(engine))) {
    std::cerr << "hoplark: cannot write dump '" << o.dumpPath << "'\n";
    status = 1;
  }
  if (trace.is_open()) trace.flush();
  if (signals && signals->Received()) status = 128 + signals->Received();
  return status;
}

}  // namespace app
