#include "app/Runner.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/Autoplayer.h"
#include "app/ContentDigest.h"
#include "app/GameSession.h"
#include "app/LaunchCounters.h"
#include "app/ReplayFile.h"
#include "app/ReplayPlayer.h"
#include "app/ReplayRecorder.h"
#include "app/ReplayViewer.h"
#include "app/RoundScore.h"
#include "app/RoundWatcher.h"
#include "app/RunnerSignals.h"
#include "app/ScriptPlayer.h"
#include "app/StateDump.h"
#include "app/StateFingerprint.h"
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

// Plays a replay file in the window (--replay without --headless): prints the score it reaches;
// 0 when that is its claim, 3 when not.
int WatchInWindow(const Replay& replay, WindowHost& window, const std::string& screenshotPath) {
  ReplayViewer viewer(replay, window);
  while (viewer.Step()) {
  }
  std::cout << viewer.score() << std::endl;
  if (!screenshotPath.empty() && !SaveScreenshot(viewer.engine(), screenshotPath)) {
    std::cerr << "hoplark: could not save the screenshot '" << screenshotPath << "'\n";
    return 1;
  }
  return viewer.score() == replay.claimedScore ? 0 : 3;
}

// How long the host holds up the main thread for the score service: headless before the first
// round, and in any run when it closes.
constexpr std::chrono::milliseconds kSignInWait{5000};
constexpr std::chrono::milliseconds kClosingWait{2000};

}  // namespace

int RunGame(const Options& o, std::chrono::steady_clock::time_point startedAt) {
  if (!o.replayPath.empty() && (!o.scriptPath.empty() || o.autoplay != AutoplayMode::None || !o.playerId.empty())) {
    std::cerr << "hoplark: --replay brings its own input and player: it takes no --script, --autoplay or --player\n";
    return 2;
  }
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
  std::optional<Replay> replay;
  if (!o.replayPath.empty()) {
    std::string error;
    replay = ReadReplayFile(o.replayPath, error);
    if (!replay) {
      std::cerr << "hoplark: " << error << "\n";
      return 2;
    }
    if (replay->version != ReplayGameVersion())
      std::cerr << "hoplark: the replay was made by " << replay->version << "; it may play differently\n";
    else if (replay->content != ContentDigest())
      std::cerr << "hoplark: the replay was made with other content; it may play differently\n";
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
  SessionOptions so = replay ? ReplaySessionOptions(*replay) : SessionOptions{};
  so.seed = replay ? replay->seed : o.seed;
  if (!replay) so.prefsPath = o.prefsPath.empty() ? eng::PreferencesStore::DefaultPath() : o.prefsPath;
  // A replay plays back offline: nothing of it is reported.
  // What the command line gives becomes the setting; the environment holds for this run.
  if (!replay) {
    so.scoresServer = o.scoresServer;
    so.keepScoresServer = !o.scoresServer.empty();
    if (const char* server = std::getenv("HOPLARK_SCORES_SERVER"); so.scoresServer.empty() && server)
      so.scoresServer = server;
    so.playerName = o.playerName;
    so.keepPlayerName = o.playerName.has_value();
    if (const char* name = std::getenv("HOPLARK_PLAYER_NAME"); !so.playerName && name) so.playerName = name;
  }
  so.sound = !o.headless;
  so.echoLog = !o.quiet;
  // A headless run that writes no dump, trace or screenshot shows nothing: decoration may go.
  so.showsNothing = o.headless && o.dumpPath.empty() && o.tracePath.empty() && o.screenshotPath.empty();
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
  if (o.width && !replay) so.width = *o.width;
  if (o.height && !replay) so.height = *o.height;
  // The command line wins over what the real device says; a replay brings its own.
  if (!replay)
    so.configure = [&](eng::Engine& engine) {
      eng::Device& device = engine.device();
      // A surface wider than the portrait layout shows the game at that layout, with bars beside it.
      device.portraitRatio = game::CameraController::kStandardRatio;
      // A window's drawable is its surface (the window was opened at --size); headless, --size is.
      if (window) window->ApplyDeviceFacts(engine);
      else eng::ApplySurface(device, so.width, so.height);
      if (o.dpi) device.dpi = *o.dpi;
      if (!o.language.empty()) device.language = o.language;
      if (!o.playerId.empty()) engine.SetPlayerId(o.playerId);
    };

  // In a window, the game may ask to watch a replay (the leaderboard's rows): after that frame
  // the live session makes way for a viewer and is built anew when it ends.
  std::optional<Replay> watch;
  auto liveSession = [&] {
    auto session = std::make_unique<GameSession>(so);
    if (window) {
      window->Attach(session->engine());
      session->engine().device().watchReplayHook = [&watch](std::string bytes) {
        std::string error;
        auto parsed = ParseReplay(bytes, error);
        if (parsed) watch = std::move(*parsed);
        return parsed.has_value();
      };
    }
    return session;
  };
  if (replay && window) return WatchInWindow(*replay, *window, o.screenshotPath);
  std::unique_ptr<GameSession> live = liveSession();
  eng::Engine* engine = &live->engine();

  std::optional<ReplayPlayer> replayPlayer;
  if (replay) replayPlayer.emplace(*replay);
  RoundScore replayScore;
  StateFingerprint replayFingerprint;
  std::string replayState = replayFingerprint.Hex();  // before the replay's last frame
  bool replayComplete = replay && replay->frames == 0;
  ScriptPlayer script(std::move(events));
  std::unique_ptr<Autoplayer> autoplayer;
  if (o.autoplay != AutoplayMode::None) autoplayer = std::make_unique<Autoplayer>(o.autoplay, o.roundLength, o.seed);
  RoundWatcher rounds;

  // A window is closed through its own events (SDL turns these signals into a quit); a headless run
  // stops at the end of its frame and reports the signal in its exit status.
  std::optional<RunnerSignals> signals;
  if (!window) signals.emplace();

  std::optional<int64_t> frameLimit = o.frames;
  if (o.headless && !frameLimit && !o.rounds && !script.HasQuitEvent() && !replay) frameLimit = 600;

  for (int64_t frame = 0;; ++frame) {
    if (frameLimit && frame >= *frameLimit) break;
    if (replayPlayer && replayPlayer->Done(frame)) break;
    engine->input().BeginFrame();
    float dt = o.dt;
    if (window) dt = window->PumpEvents(*engine);
    if (replayPlayer) dt = replayPlayer->Apply(*engine, frame);
    script.Apply(*engine, frame);
    if (autoplayer) autoplayer->Apply(*engine);
    engine->Frame(dt);
    replayScore.Update();
    if (replay && frame + 1 == replay->frames) {
      replayState = replayFingerprint.Hex();
      replayComplete = true;
    }
    replayFingerprint.Update(*engine);
    // Headless, the sign-in answer is waited for before anything is played (a frame later than it
    // came, a round would already have used the random source without the player's id); a window
    // never waits on the service.
    if (frame == 0 && !window && !live->scoresServer().empty()) live->SettleScores(kSignInWait);
    if (trace.is_open() && frame % o.traceEvery == 0) trace << JsonText(DumpState(*engine)) << "\n";
    RoundResult result;
    if (rounds.Update(result)) {
      if (autoplayer) std::cout << result.Line() << std::endl;
      if (o.rounds && rounds.roundsEnded() >= *o.rounds) break;
    }
    if (script.quitRequested() || engine->quitRequested()) break;
    if (watch && window) {
      const Replay watched = std::move(*watch);
      watch.reset();
      const LaunchCounters counters = LaunchCounters::Of(*engine);
      live.reset();  // its progress is on disk already
      ReplayViewer viewer(watched, *window);
      while (viewer.Step()) {
      }
      if (viewer.closeRequested()) break;
      // Back to the game as at a launch, but not counted as one.
      so.beforeScene = [counters](eng::Engine& e) { counters.Restore(e); };
      live = liveSession();
      so.beforeScene = nullptr;
      engine = &live->engine();
    }
    if (signals && signals->Received()) {
      engine->log().Info("Runner: stopped by signal " + std::to_string(signals->Received()) + " after frame " +
                         std::to_string(frame));
      break;
    }
  }

  // The sign-in and the last round's report are under way when the run ends: a short while to
  // store the one and send the other (what is not sent waits in the outbox for the next launch).
  if (!live->scoresServer().empty()) live->SettleScores(kClosingWait);

  int status = 0;
  // Every session records its run; --record writes the best round.
  if (!o.recordPath.empty() && !WriteReplayFile(o.recordPath, live->recorder()->BestRound())) {
    std::cerr << "hoplark: cannot write replay '" << o.recordPath << "'\n";
    status = 1;
  }
  if (!o.screenshotPath.empty()) {
    if (!SaveScreenshot(*engine, o.screenshotPath)) {
      std::cerr << "hoplark: could not save the screenshot '" << o.screenshotPath << "'\n";
      status = 1;
    }
  }
  if (!o.dumpPath.empty() && !WriteJson(o.dumpPath, DumpState(*engine))) {
    std::cerr << "hoplark: cannot write dump '" << o.dumpPath << "'\n";
    status = 1;
  }
  if (trace.is_open()) trace.flush();
  if (signals && signals->Received()) status = 128 + signals->Received();
  else if (replay && status == 0) {
    std::cout << replayScore.score() << std::endl;
    if (replayScore.score() != replay->claimedScore) {
      std::cerr << "hoplark: the replay reaches " << replayScore.score() << ", not the " << replay->claimedScore
                << " it claims\n";
      status = 3;
    } else if (replayComplete && !replay->state.empty() && replayState != replay->state) {
      std::cerr << "hoplark: the replay reaches its score through other states than were recorded\n";
      status = 3;
    }
  }
  return status;
}

}  // namespace app
