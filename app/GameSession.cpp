/*
 * Assembles a complete game run on one engine and offers calls to step it. The constructor works
 * in a fixed order: device facts, preferences, score client, recorder, systems and finally the
 * scene, each step relying on those before it. Input is fed between BeginFrame and Engine::Frame,
 * and the helpers here differ in which of these they call themselves. The recorder is reached from
 * the engine through raw pointers, which the destructor clears before the engine goes.
 */
#include "app/GameSession.h"

#include <algorithm>
#include <cstdlib>

#include "app/ReplayBinary.h"
#include "app/ReplayRecorder.h"
#include "content/ContentPaths.h"
#include "content/scene/MainScene.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/DesktopGamesService.h"
#include "engine/platform/ScoresServiceClient.h"
#include "engine/platform/ScoresSettings.h"
#include "engine/store/PreferencesStore.h"
#include "engine/ui/UiSystem.h"

namespace app {

GameSession::GameSession(const SessionOptions& options) : engine_(std::make_unique<eng::Engine>(options.seed)) {
  eng::Engine& e = *engine_;
  e.log().SetEcho(options.echoLog);
  e.device().screenWidth = options.width;
  e.device().screenHeight = options.height;
  e.device().dpi = options.dpi;
  e.device().language = options.language;
  e.SetShowsNothing(options.showsNothing);
  // Runs after the options' device facts, so it can override them, and before a score client is
  // chosen, so a client it installs is kept.
  if (options.configure) options.configure(e);
  e.SetPrefs(options.prefsPath.empty() ? eng::PreferencesStore::OpenInMemory(e.log())
                                       : eng::PreferencesStore::Open(options.prefsPath, e.log()));
  // Only a fresh in-memory store is seeded; values in a store file are never overwritten from
  // here.
  if (options.prefsPath.empty() && e.prefs()) {
    for (const eng::PrefEntry& p : options.initialPrefs) {
      if (const int* i = std::get_if<int>(&p.value)) e.prefs()->SetInt(p.key, *i);
      else e.prefs()->SetText(p.key, std::get<std::string>(p.value));
    }
  }
  // The leaderboard's scores go beside the preferences (in memory with them); a host or test may
  // have installed another client already.
  const std::string scoresPath = eng::DesktopGamesService::PathBeside(options.prefsPath);
  eng::ScoresSettingsGiven given;
  if (!options.scoresServer.empty()) given.server = options.scoresServer;
  given.keepServer = options.keepScoresServer;
  given.name = options.playerName;
  given.keepName = options.keepPlayerName;
  const eng::ScoresSettings scores =
      eng::ResolveScoresSettings(given, e.prefs(), eng::DesktopGamesService::LocalUserName(), e.log());
#ifndef __EMSCRIPTEN__  // the browser installs a client of its own
  // Skipped when a client is already installed or no server was resolved; the local board below
  // then fills the gap if there is still no client.
  if (!e.device().gamesService().client() && !scores.server.empty()) {
    // The shared board, with the local one beside it for offline play.
    scoresServer_ = scores.server;
    eng::ScoresServiceConfig config;
    config.url = scores.server;
    const char* plain = std::getenv("HOPLARK_SCORES_ALLOW_HTTP");
    config.allowPlainHttp = plain && std::string(plain) == "1";
    config.playerName = scores.name;
    config.localName = eng::DesktopGamesService::LocalUserName();
    config.scoresPath = scoresPath;
    // Looked up at each call through the engine, not captured as a pointer now.
    config.prefs = [&e] { return e.prefs(); };
    config.mainThread = e.device().answers();
    config.replayOf = [&e](int64_t score) { return e.device().RunReplay(score); };
    config.playerIdKnown = [&e](const std::string& id) { e.SetPlayerId(id); };
    config.roundPlayer = [&e] { return e.playerId(); };
    e.device().gamesService().SetClient(std::make_shared<eng::ScoresServiceClient>(std::move(config), e.log()));
  }
#endif
  if (!e.device().gamesService().client()) {
    // A board that no file keeps and nobody sees (a verification) needs no database: the same
    // answers come from plain memory.
    const std::string player = eng::DesktopGamesService::LocalUserName();
    auto local =
        options.showsNothing && options.prefsPath.empty()
            ? std::make_shared<eng::DesktopGamesService>(eng::DesktopGamesService::PlainMemory{}, player, e.log())
            : std::make_shared<eng::DesktopGamesService>(scoresPath, player, e.log());
    local->replayOf = [&e](int64_t score) { return e.device().RunReplay(score); };
    e.device().gamesService().SetClient(std::move(local));
  }
  // Recording begins once the preferences are filled and before the scene exists, so the launch
  // state is taken before the game's own code can change it.
  if (options.record) {
    recorder_ = std::make_unique<ReplayRecorder>();
    recorder_->Begin(e, options.seed);
    e.SetFrameObserver(recorder_.get());
    // What a score report carries: the run up to the frame of the report.
    e.device().runReplayHook = [r = recorder_.get()](int64_t score) { return EncodeReplayBinary(r->UpToNow(score)); };
  }
  if (options.beforeScene) options.beforeScene(e);
  const content::ContentPaths paths = content::ContentPaths::Default();
  e.AddSystem(std::make_unique<eng::PhysicsWorld>(e.scene()));
  e.AddSystem(std::make_unique<eng::AudioSystem>(e.time(), e.log(), !options.sound));
  e.AddSystem(std::make_unique<eng::UiSystem>(e, paths.Asset("DejaVuSans.ttf")));
  content::BuildMainScene(e, paths);
}

// Both links to the recorder are cut first, so nothing calls it while the engine is torn down.
GameSession::~GameSession() {
  engine_->SetFrameObserver(nullptr);
  engine_->device().runReplayHook = nullptr;
  engine_.reset();
}

// Alternates between waiting for the client and delivering its answers until a round finds it idle
// with nothing delivered. Without a client it is true at once; a limit of zero still makes one
// round.
bool GameSession::SettleScores(std::chrono::milliseconds limit) {
  eng::GamesServiceClient* client = engine_->device().gamesService().client();
  if (!client) return true;
  const auto until = std::chrono::steady_clock::now() + limit;
  // An answer may start more work (a stored sign-in lets the reports go): until nothing is left.
  for (;;) {
    // Negative once the deadline has passed, hence the clamp to zero in the wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    const bool idle = client->WaitIdle(std::max(left, std::chrono::milliseconds(0)));
    const bool answered = engine_->device().answers()->Deliver() > 0;
    if (idle && !answered) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
  }
}

// Does not call BeginFrame: the caller has done that before feeding input.
void GameSession::Frame(float dt) { engine_->Frame(dt); }

void GameSession::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) {
    engine_->input().BeginFrame();
    engine_->Frame(dt);
  }
}

// Down and up fall in separate frames, so the game sees the pointer held for one whole frame.
void GameSession::Tap(float dt) {
  eng::Input& input = engine_->input();
  const eng::Vec2 centre(static_cast<float>(engine_->device().screenWidth) * 0.5f,
                         static_cast<float>(engine_->device().screenHeight) * 0.5f);
  input.BeginFrame();
  input.PointerDown(centre);
  engine_->Frame(dt);
  input.BeginFrame();
  input.PointerUp(centre);
  engine_->Frame(dt);
}

void GameSession::PressSpace(float dt) {
  eng::Input& input = engine_->input();
  input.BeginFrame();
  input.PressKey(eng::Key::Space);
  engine_->Frame(dt);
  // The release is fed into a new input frame, but unlike in Tap no engine frame is run for it
  // here.
  input.BeginFrame();
  input.ReleaseKey(eng::Key::Space);
}

}  // namespace app
