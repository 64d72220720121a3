/*
 * Opens and closes rounds, working on the components and counters published in Globals. StartGame
 * places the first platform, dresses it in the current palette and theme, hands it to the player
 * and starts the label routines. ResetGame is a routine spread over many frames: it waits,
 * restores the block, glides the camera home while colours blend, and then clears the platforms.
 * The shared game state goes to `game` at the start of the first and back to `menu` at the very
 * end of the second.
 */
#include "game/core/GameController.h"

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/core/Colors.h"
#include "game/core/Data.h"
#include "game/core/Globals.h"
#include "game/core/State.h"
#include "game/core/Sys.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/Platform.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Split.h"
#include "game/ui/GameMenu.h"
#include "game/ui/ScoreUI.h"
#include "game/world/BgElement.h"
#include "game/world/Level.h"

namespace game {

void GameController::Start() { Globals::gameState = State::menu; }

void GameController::Update() {
  // The P key is read and deliberately does nothing.
  (void)engine().input().GetKeyDown(eng::Key::P);
}

void GameController::StartGame() {
  Globals::gameState = State::game;

  eng::GameObject* clone = scene().Clone(*Globals::level->platform_pfb, eng::Vec3(0.0f), eng::Vec3(0.0f));
  Platform* p = clone->GetComponent<Platform>();
  eng::Transform& pt = clone->transform();
  pt.setPosition({pt.position().x, 0.5f, 0.25f});
  p->Config();

  eng::Renderer* ren = clone->GetComponent<eng::Renderer>();
  // With no nearest panel, or one without colours, the platform keeps the colour it was cloned
  // with.
  if (BgElement* bottom = BgElement::nearest.Get(); bottom && bottom->colors)
    ren->material().color = bottom->colors->platform;
  // The index is not checked here, so themeID must already lie within levelTheme.
  const LevelTheme& theme = Globals::data->levelTheme[static_cast<size_t>(Globals::themeID)];
  ren->material().mainTexture = theme.platform;
  ren->material().SetTexture("_MaskTex", theme.platformMask);

  Globals::player->nextPlatform = p;

  // Just the round score restarts; scoreTotal keeps running from round to round.
  Globals::scoreLevel = 0;
  Globals::scoreUI->SetScore(0);

  StartRoutine(Globals::scoreUI->Show());
  StartRoutine(Globals::scoreUI->ShowMain());
  StartRoutine(Globals::scoreUI->ShowBest());

  Platform::evenSize = 1.0f;
  Platform::oddSize = 1.0f;
}

eng::Routine GameController::ResetGame(float delay) {
  co_await eng::WaitSeconds{delay};

  eng::Engine& e = engine();
  eng::Scene& s = e.scene();
  Player& player = *Globals::player;
  CameraController& cc = *Globals::cc;

  player.Reset();
  for (Split* piece : s.FindAll<Split>()) s.Destroy(&piece->gameObject());

  bool done = false;
  const float startTime = e.time().time();
  const float duration = kReturnDuration;

  eng::Transform& camera = cc.cam->transform();
  // Both ends of the glide are fixed before the loop. Reading the camera's position anew each
  // frame as the start would bend the curve, since the loop itself moves the camera.
  const eng::Vec2 source(camera.position().x, camera.position().y);
  const eng::Vec3 home = player.startPosition + eng::Vec3(0.0f, cc.offset, 0.0f);
  const eng::Vec2 destination(home.x, home.y);

  if (eng::Renderer* ren = player.GetRenderer()) {
    ren->material().mainTextureOffset = eng::Vec2(0.0f, 0.0f);
    ren->material().mainTextureScale = eng::Vec2(1.0f, 1.0f);
  }
  cc.freeze = true;

  const int schemes = static_cast<int>(Globals::data->colorScheme.size());
  Globals::level->RandomNextColors(e.random().Range(0, schemes));

  // These run beside the loop below and are not awaited, so the labels' timing does not lengthen
  // the return.
  StartRoutine(Globals::scoreUI->Hide());
  StartRoutine(Globals::scoreUI->HideMain());
  StartRoutine(Globals::scoreUI->HideBest());

  // The return: the camera glides home while the start screen blends to the next palette.
  while (!done) {
    // With the 2 s duration, 1 s after the start gives t = 0.5, and the colour progress 2t is then
    // already 1.
    const float t = (e.time().time() - startTime) * (1.0f / duration);
    // The frame that passes 1 still runs the rest of the body, so both lerps also receive values
    // beyond their end: a t of 1.01 gives a colour progress of 2.02.
    if (t > 1.0f) done = true;
    // Twice the progress: the colours arrive halfway through the glide.
    Globals::level->ColorsLerp(*Globals::firstColors, *Globals::nextColors, 2.0f * t);
    if (cc.cam) {
      eng::Transform& cam = cc.cam->transform();
      cam.setPosition(
          {Sys::SmoothLerp(source.x, destination.x, t), Sys::SmoothLerp(source.y, destination.y, t), cam.position().z});
    }
    co_await eng::NextFrame{};
  }

  for (Platform* platform : s.FindAll<Platform>()) s.Destroy(&platform->gameObject());
  Platform::evenSize = 1.0f;
  Platform::oddSize = 1.0f;

  if (Globals::menu && Globals::menu->scr_main) Globals::menu->scr_main->SetActive(true);

  cc.freeze = false;
  // The height is the camera's y without its offset, matching how `home` was built: a camera at y
  // 5 with offset 3 gives 2.
  if (cc.cam) cc.newHeight = cc.cam->transform().position().y - cc.offset;

  Globals::level->SetFirstColors();
  Globals::level->Reset();
  // Set last, so code that tests for `menu` does not see it while the return is still under way.
  Globals::gameState = State::menu;
}

}  // namespace game
