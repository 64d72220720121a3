// The browser host: the same game session as the desktop window, driven by the browser's
// animation frames instead of a loop of our own. The page turns its address's query into
// command-line options (only the ones a player or a test may choose) and mounts the browser's
// storage before this runs.
#include <emscripten.h>
#include <malloc.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/Autoplayer.h"
#include "app/GameSession.h"
#include "app/Options.h"
#include "app/RoundWatcher.h"
#include "app/ScriptPlayer.h"
#include "app/StateDump.h"
#include "app/WindowHost.h"
#include "app/web/BrowserFetch.h"
#include "app/web/BrowserServices.h"
#include "app/web/BrowserStorage.h"
#include "app/web/PageInsets.h"
#include "app/web/PagePointer.h"
#include "app/web/PageReplays.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/DesktopGamesService.h"
#include "engine/platform/ScreenFit.h"
#include "game/core/Globals.h"
#include "game/core/State.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/Hit.h"

namespace app::web {
namespace {

struct WebGame {
  Options options;
  std::unique_ptr<WindowHost> window;
  std::unique_ptr<GameSession> session;
  std::unique_ptr<Autoplayer> autoplayer;
  RoundWatcher rounds;
  // A fixed step per animation frame instead of the real time: with --dt (soaks, benchmarks) and
  // for the autoplayer, which plans its taps on the engine's own clock and misses on a jittery one.
  bool fixedStep = false;
  std::string lastDump;  // kept alive for the page between calls
  double workMs = 0.0;  // time spent in Frame() so far (benchmarks read it)
  std::string lastRound;
  // Hidden or frozen (a call, the screen locked, another app): no frame runs, so game time stands
  // still and nothing enters the game's state; the first frame after shows one nominal step.
  bool hidden = false;
  bool stepAfterHidden = false;
  int perfectStreakSeen = 0;  // perfect landings in a row at the last frame (for the vibration)
  // Replays watched in place of the live session, which is then built anew from these options.
  SessionOptions sessionOptions;
  std::unique_ptr<PageReplays> replays;
  // The live session's games service, the shared board over fetch (the session's engine owns it:
  // it goes with the session, and answers still on their way then find nobody).
  std::weak_ptr<FetchScoresClient> scores;
};

WebGame* g_game = nullptr;

// The engine the page sees (a replay's while one is watched).
eng::Engine* CurrentEngine() { return g_game && g_game->replays ? g_game->replays->current() : nullptr; }

void BuildLive(WebGame& game, std::function<void(eng::Engine&)> beforeScene) {
  game.sessionOptions.beforeScene = std::move(beforeScene);
  game.session = std::make_unique<GameSession>(game.sessionOptions);
  game.sessionOptions.beforeScene = nullptr;
  game.window->Attach(game.session->engine());
  game.replays->Adopt(game.session->engine());
  game.perfectStreakSeen = 0;
}

// What the page does for the phone around the game, read from the game's state after a frame
// (never written into it): the screen stays on while a round is played, and a perfect landing
// buzzes the phone briefly when the sound is on.
EM_JS(void, HoldWakeLock, (int wanted), { if (Module.hoplarkWakeLock) Module.hoplarkWakeLock(!!wanted); });
EM_JS(void, Buzz, (int ms), { if (Module.hoplarkVibrate) Module.hoplarkVibrate(ms); });

void FollowThePhone(WebGame& game) {
  HoldWakeLock(!game.hidden && game::Globals::gameState == game::State::game);
  const int streak = game::Hit::sequence;
  if (streak > game.perfectStreakSeen && game::Globals::soundVolume >= 1) Buzz(30);
  game.perfectStreakSeen = streak;
}

void Frame() {
  const double startedAt = emscripten_get_now();
  WebGame& game = *g_game;
  // A replay being watched takes no pointer, nor does the menu after it in the frame it ends.
  if (game.replays->watching()) DropPagePointer();
  if (game.replays->Frame()) {  // a replay is being watched
    HoldWakeLock(!game.hidden);
    game.workMs += emscripten_get_now() - startedAt;
    EM_ASM({ if (Module.afterFrame) Module.afterFrame(); });
    return;
  }
  eng::Engine& engine = game.session->engine();
  engine.input().BeginFrame();
  float dt = game.window->PumpEvents(engine);
  ApplyPageInsets(engine.device());
  DeliverPagePointer(engine);
  if (game.fixedStep) dt = game.options.dt;
  if (game.stepAfterHidden) {
    game.stepAfterHidden = false;
    const int fps = engine.time().targetFrameRate();
    if (!game.fixedStep) dt = 1.0f / static_cast<float>(fps > 0 ? fps : 60);
  }
  if (game.autoplayer) game.autoplayer->Apply(engine);
  engine.Frame(dt);
  RoundResult result;
  if (game.rounds.Update(result)) {
    game.lastRound = result.Line();
    if (game.autoplayer) std::cout << game.lastRound << std::endl;
  }
  if (const auto scores = game.scores.lock()) scores->Poll();  // reports whose next try has come
  BrowserStorage::FlushIfWritten();
  FollowThePhone(game);
  game.workMs += emscripten_get_now() - startedAt;
  // The drawing buffer still holds this frame: the page may look at it now.
  EM_ASM({ if (Module.afterFrame) Module.afterFrame(); });
  if (engine.quitRequested()) {
    // A page cannot close itself: stop drawing and let the page say goodbye.
    emscripten_cancel_main_loop();
    EM_ASM({ if (Module.onGameQuit) Module.onGameQuit(); });
    return;
  }
  game.replays->AfterLiveFrame();
}

int Start(const std::vector<std::string>& args) {
  std::string error;
  std::optional<Options> parsed = ParseOptions(args, error);
  if (!parsed) {
    // A bad address must not keep the game from starting: say why and play with the defaults.
    std::cerr << "hoplark: " << error << "; starting with the default options\n";
    parsed = Options{};
  }
  static WebGame game;
  g_game = &game;
  game.options = *parsed;
  game.fixedStep = std::find(args.begin(), args.end(), "--dt") != args.end() || game.options.autoplay != AutoplayMode::None;
  const Options& o = game.options;

  game.window = WindowHost::Open(o.width.value_or(540), o.height.value_or(960));
  if (!game.window) {
    std::cerr << "hoplark: this browser gave no WebGL2 context\n";
    EM_ASM({ if (Module.onGameFailed) Module.onGameFailed("no WebGL2"); });
    return 1;
  }
  TakePointerFromThePage();
  BrowserStorage::Install();
  SessionOptions& so = game.sessionOptions;
  so.seed = o.seed;
  so.prefsPath = BrowserStorage::StorePath();
  so.sound = true;
  so.echoLog = !o.quiet;
  so.configure = [&](eng::Engine& engine) {
    // A page wider than the portrait layout shows the game at that layout, with bars beside it.
    engine.device().portraitRatio = game::CameraController::kStandardRatio;
    game.window->ApplyDeviceFacts(engine);
    InstallBrowserServices(engine.device(), eng::DesktopGamesService::PathBeside(so.prefsPath), engine.log());
    // The local board just installed goes under the shared one (used when a service is named).
    game.scores = InstallScoresClient(engine, eng::DesktopGamesService::PathBeside(so.prefsPath), o.scoresServer,
                                      o.playerName);
    if (o.dpi) engine.device().dpi = *o.dpi;
    if (!o.language.empty()) engine.device().language = o.language;
  };
  game.replays = std::make_unique<PageReplays>(*game.window, game.session,
                                               [](std::function<void(eng::Engine&)> before) { BuildLive(*g_game, std::move(before)); });
  BuildLive(game, nullptr);
  if (o.autoplay != AutoplayMode::None) game.autoplayer = std::make_unique<Autoplayer>(o.autoplay, o.roundLength, o.seed);
  BrowserStorage::FlushIfWritten();  // a first launch wrote its defaults
  // 0: the browser's own frame rate (animation frames); do not simulate an endless loop here.
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}

}  // namespace
}  // namespace app::web

// Calls the page makes; each returns text owned by the game until the next call.
extern "C" {

// The same state dump as the headless runner's --dump, as JSON text.
EMSCRIPTEN_KEEPALIVE const char* hoplark_dump() {
  eng::Engine* engine = app::web::CurrentEngine();
  if (!engine) return "null";
  app::web::g_game->lastDump = app::DumpState(*engine).dump();
  return app::web::g_game->lastDump.c_str();
}

// Centre of the active user-interface object at `path` in the canvas's CSS pixels ("x y"), or an
// empty text when there is none: where a test taps to press a control.
EMSCRIPTEN_KEEPALIVE const char* hoplark_ui_centre(const char* path) {
  static std::string out;
  out.clear();
  if (!app::web::CurrentEngine() || !path) return "";
  eng::Engine& engine = *app::web::CurrentEngine();
  eng::Vec2 centre;
  if (!app::UiObjectCentre(engine, path, centre)) return "";
  // The screen sits in the page's surface (bars beside it on a wide page, insets around it on a
  // phone); surface pixels have their origin at the bottom left, CSS pixels at the top left.
  const eng::Device& device = engine.device();
  const double ratio = emscripten_get_device_pixel_ratio();
  const double x = (device.screenX + centre.x) / ratio;
  const double y = (eng::SurfaceHeight(device) - (device.screenY + centre.y)) / ratio;
  out = std::to_string(x) + " " + std::to_string(y);
  return out.c_str();
}

// Rounds ended since the page loaded, and the last one's result line.
EMSCRIPTEN_KEEPALIVE int hoplark_rounds_ended() { return app::web::g_game ? app::web::g_game->rounds.roundsEnded() : 0; }
EMSCRIPTEN_KEEPALIVE const char* hoplark_last_round() {
  return app::web::g_game ? app::web::g_game->lastRound.c_str() : "";
}
// The page was hidden or frozen (1), or shown again (0): stops and restarts the frames, suspends
// and resumes the sound, and copies the store to the browser's storage at once (the page may not
// come back).
EMSCRIPTEN_KEEPALIVE void hoplark_set_hidden(int hidden) {
  app::web::WebGame* game = app::web::g_game;
  if (!game || game->hidden == (hidden != 0)) return;
  game->hidden = hidden != 0;
  eng::Engine* engine = app::web::CurrentEngine();  // none while the live game is put away
  if (auto* audio = engine ? engine->system<eng::AudioSystem>() : nullptr) audio->SetSuspended(game->hidden);
  if (game->hidden) {
    emscripten_pause_main_loop();
    app::web::HoldWakeLock(0);
    app::web::BrowserStorage::FlushNow();
    if (engine) engine->log().Info("Page hidden: paused");
  } else {
    game->stepAfterHidden = true;
    emscripten_resume_main_loop();
    if (engine) engine->log().Info("Page shown: resumed");
  }
}
EMSCRIPTEN_KEEPALIVE int hoplark_hidden() { return app::web::g_game && app::web::g_game->hidden ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE int hoplark_storage_flushes() { return app::web::BrowserStorage::flushesStarted(); }

// Milliseconds spent in the game's frames so far: its simulation, drawing calls and dump-free work.
EMSCRIPTEN_KEEPALIVE double hoplark_frame_work_ms() { return app::web::g_game ? app::web::g_game->workMs : 0.0; }

// The wasm memory's size, and the bytes of it the allocator has handed out.
EMSCRIPTEN_KEEPALIVE double hoplark_memory_bytes() { return static_cast<double>(__builtin_wasm_memory_size(0)) * 65536.0; }
EMSCRIPTEN_KEEPALIVE double hoplark_heap_in_use() { return static_cast<double>(mallinfo().uordblks); }

}  // extern "C"

int main(int argc, char** argv) { return app::web::Start(std::vector<std::string>(argv + 1, argv + argc)); }
