#pragma once
// A headless run of the real main scene with helpers to set up exact landings, press keys and
// click user-interface objects as a player would.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/GameSession.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Log.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameController.h"
#include "game/core/Globals.h"
#include "game/core/State.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/Platform.h"
#include "game/gameplay/Player.h"
#include "game/ui/GameMenu.h"
#include "game/world/BgElement.h"

namespace gametest {

inline app::SessionOptions Options(int width = 1080, int height = 1920, const std::string& prefs = "") {
  app::SessionOptions options;
  options.width = width;
  options.height = height;
  options.prefsPath = prefs;
  return options;
}

// The default options on a device whose system language is `language`.
inline app::SessionOptions InLanguage(const std::string& language) {
  app::SessionOptions options = Options();
  options.language = language;
  return options;
}

// One launch of the game; the statics of earlier launches in this process are cleared first.
class Round {
 public:
  explicit Round(const app::SessionOptions& options = Options()) : session_(Fresh(options)) {}

  app::GameSession& session() { return session_; }
  eng::Engine& engine() { return session_.engine(); }
  eng::Scene& scene() { return engine().scene(); }
  game::Player& player() { return *game::Globals::player; }
  game::Platform& next() { return *player().nextPlatform; }
  float now() { return engine().time().time(); }

  // Opens a round as the play control does (menu hidden, StartGame) and runs one frame.
  void Start() {
    session_.Frames(1);
    if (game::Globals::menu && game::Globals::menu->scr_main) game::Globals::menu->scr_main->SetActive(false);
    game::Globals::gc->StartGame();
    session_.Frames(1);
  }

  // Stops the next platform where the block stands, shifted by dx along world x.
  void HoldNextAt(float dx) {
    game::Platform& p = next();
    p.isMoving = false;
    const eng::Vec3 pos = p.transform().position();
    p.transform().setPosition({player().transform().position().x + dx, pos.y, pos.z});
  }

  // Space, then frames until the landing has been judged. Returns the frames the jump took.
  int JumpAndLand() {
    session_.PressSpace();
    int frames = 1;
    while (player().jumpFlag && frames < 120) {
      session_.Frames(1);
      ++frames;
    }
    return frames;
  }

  // One landing at offset dx from the block's centre; returns the points it scored.
  int LandAt(float dx) {
    HoldNextAt(dx);
    const int before = game::Globals::scoreLevel;
    JumpAndLand();
    return game::Globals::scoreLevel - before;
  }

  // Starts a round, lands `perfect` perfect landings in a row and then misses, which ends it.
  void LoseAfter(int perfect) {
    Start();
    for (int i = 0; i < perfect; ++i) LandAt(0.0f);
    LandAt(1.5f);
  }

  // Frames until the game is back in the menu (at most `limit`); returns how many ran.
  int RunUntilMenu(int limit = 600) {
    int frames = 0;
    while (game::Globals::gameState != game::State::menu && frames < limit) {
      session_.Frames(1);
      ++frames;
    }
    return frames;
  }

 private:
  static const app::SessionOptions& Fresh(const app::SessionOptions& options) {
    game::Globals::ResetStatics();
    game::BgElement::ResetStatics();
    return options;
  }

  app::GameSession session_;
};

// A press at `at` (screen pixels), released at `releaseAt` (default: the same place) in the next frame.
inline void Tap(Round& round, eng::Vec2 at, std::optional<eng::Vec2> releaseAt = std::nullopt) {
  eng::Input& input = round.engine().input();
  input.BeginFrame();
  input.PointerDown(at);
  round.engine().Frame(1.0f / 60.0f);
  input.BeginFrame();
  input.PointerUp(releaseAt.value_or(at));
  round.engine().Frame(1.0f / 60.0f);
}

// A press on the centre of a user-interface object, released there in the next frame.
inline void Click(Round& round, const eng::GameObject& object) {
  eng::UiSystem& ui = *round.engine().system<eng::UiSystem>();
  ui.RebuildLayout();
  Tap(round, ui.ScreenCenterOf(object));
}

// The same for the object at a scene path.
inline void Click(Round& round, const std::string& path) {
  const eng::GameObject* object = round.scene().Find(path);
  if (!object) {
    ADD_FAILURE() << "no object at " << path;
    return;
  }
  Click(round, *object);
}

// Escape down for one frame; it is released as the next frame begins.
inline void PressEscape(Round& round) {
  eng::Input& input = round.engine().input();
  input.BeginFrame();
  input.PressKey(eng::Key::Escape);
  round.engine().Frame(1.0f / 60.0f);
  input.BeginFrame();
  input.ReleaseKey(eng::Key::Escape);
}

// Whether the engine logged a line with exactly this text.
inline bool Logged(eng::Engine& engine, const std::string& text) {
  for (const eng::LogLine& line : engine.log().Lines())
    if (line.text == text) return true;
  return false;
}

}  // namespace gametest
