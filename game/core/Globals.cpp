/*
 * Holds the shared statics, connects them to the scene and can put them back to their starting
 * values. Awake looks the main components up by object path, warns about those it cannot find and
 * creates the three colour sets. The progress functions at the end hand over to Progress, passing
 * the store of the engine recorded in Awake where they need one. Components that use these
 * references while waking depend on this Awake having run first.
 */
#include "game/core/Globals.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/core/Data.h"
#include "game/core/GameController.h"
#include "game/core/GameSettings.h"
#include "game/core/Progress.h"
#include "game/core/State.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/Hit.h"
#include "game/gameplay/Platform.h"
#include "game/gameplay/Player.h"
#include "game/services/Leaderboard.h"
#include "game/ui/GameMenu.h"
#include "game/ui/ScoreUI.h"
#include "game/world/Level.h"

namespace game {

eng::Ref<Player> Globals::player;
eng::Ref<CameraController> Globals::cc;
eng::Ref<GameController> Globals::gc;
eng::Ref<Level> Globals::level;
eng::Ref<Data> Globals::data;
eng::Ref<GameMenu> Globals::menu;
eng::Ref<eng::Canvas> Globals::canvas;
eng::Ref<eng::Text> Globals::scoreLabel;
eng::Ref<ScoreUI> Globals::scoreUI;
eng::Ref<Leaderboard> Globals::leaderboard;

// The starting values here and those in ResetStatics have to agree, or a rebuilt scene would begin
// differently from a fresh process.
int Globals::gameState = State::menu;
int Globals::scoreLevel = 0;
int Globals::scoreBest = 0;
int Globals::scoreTotal = 0;
int Globals::levelsOpened = 0;
std::string Globals::hash;
bool Globals::clickable = false;

ColorsPtr Globals::firstColors;
ColorsPtr Globals::currentColors;
ColorsPtr Globals::nextColors;

int Globals::themeID = 0;
int Globals::launchCounter = 0;
int Globals::rateCounter = 0;
int Globals::soundVolume = 0;

eng::Engine* Globals::sceneEngine = nullptr;

namespace {
// The component T of the active scene object at `path`, or nullptr when either is missing.
template <class T>
T* Lookup(eng::Scene& scene, const char* path) {
  eng::GameObject* object = scene.Find(path);
  return object ? object->GetComponent<T>() : nullptr;
}

// A colour set with a fresh two-entry gradient, all colours transparent black.
ColorsPtr NewColors() {
  auto colors = std::make_shared<Colors>();
  colors->gradient.assign(2, eng::Color(0.0f));
  return colors;
}
}  // namespace

void Globals::Awake() {
  sceneEngine = &engine();
  eng::Scene& s = scene();

  player = Lookup<Player>(s, "Player");
  cc = Lookup<CameraController>(s, "Main Camera");
  gc = Lookup<GameController>(s, "MainController");
  // Level is found by its place and not by its name: another child put ahead of it in the
  // container would leave `level` empty or pointing to the wrong one.
  eng::GameObject* container = s.Find("LevelContainer");
  eng::Transform* firstChild = container ? container->transform().GetChild(0) : nullptr;
  level = firstChild ? firstChild->gameObject().GetComponent<Level>() : nullptr;
  data = Lookup<Data>(s, "MainController");
  menu = Lookup<GameMenu>(s, "MainController");
  canvas = Lookup<eng::Canvas>(s, "Canvas");
  scoreLabel = Lookup<eng::Text>(s, "Canvas/Score");
  scoreUI = Lookup<ScoreUI>(s, "Canvas/Score");
  leaderboard = Lookup<Leaderboard>(s, "MainController");

  // A missing object is a fault of the scene set-up; say which so it is quick to find.
  const struct {
    bool found;
    const char* what;
  } required[] = {{player.IsValid(), "Player"},
                  {cc.IsValid(), "Main Camera (CameraController)"},
                  {gc.IsValid(), "MainController (GameController)"},
                  {level.IsValid(), "first child of LevelContainer (Level)"},
                  {data.IsValid(), "MainController (Data)"},
                  {menu.IsValid(), "MainController (GameMenu)"},
                  {canvas.IsValid(), "Canvas"},
                  {scoreLabel.IsValid(), "Canvas/Score (Text)"},
                  {scoreUI.IsValid(), "Canvas/Score (ScoreUI)"},
                  {leaderboard.IsValid(), "MainController (Leaderboard)"}};
  // One warning for each missing entry, and start-up then goes on with that reference empty. A new
  // main component needs a row in the table above to be reported.
  for (const auto& r : required)
    if (!r.found) engine().log().Warning(std::string("Globals: scene has no ") + r.what);

  // Three separate objects, since ColorsPtr shares what it points to: with one set behind two
  // pointers, a change to the bottom panel's colours would also show in the newest panel's.
  firstColors = NewColors();
  currentColors = NewColors();
  nextColors = NewColors();

  clickable = true;
}

// Without an engine or a store each theme counts as 0, so the text is ten zeros.
std::string Globals::GetOpenedLevels() { return Progress::OpenedLevels(sceneEngine ? sceneEngine->prefs() : nullptr); }

// Scores come from the statics but theme keys from the store, so load scoreBest, scoreTotal and
// `hash` before calling this.
bool Globals::CheckHash() { return Progress::Digest(sceneEngine ? sceneEngine->prefs() : nullptr) == hash; }

// Whether the reset reached the store is not passed on; the values in memory are zeroed either
// way.
void Globals::Crash() { Progress::SaveReset(); }

// A static added to the registry or to the gameplay classes below needs a line here too, or its
// value carries over into the next scene built in the same process.
void Globals::ResetStatics() {
  player.Reset();
  cc.Reset();
  gc.Reset();
  level.Reset();
  data.Reset();
  menu.Reset();
  canvas.Reset();
  scoreLabel.Reset();
  scoreUI.Reset();
  leaderboard.Reset();
  gameState = State::menu;
  scoreLevel = 0;
  scoreBest = 0;
  scoreTotal = 0;
  levelsOpened = 0;
  hash.clear();
  clickable = false;
  firstColors.reset();
  currentColors.reset();
  nextColors.reset();
  themeID = 0;
  launchCounter = 0;
  rateCounter = 0;
  soundVolume = 0;
  sceneEngine = nullptr;

  Platform::evenSize = 1.0f;
  Platform::oddSize = 1.0f;
  Hit::tone = 0;
  Hit::pitch = 0.0f;
  Hit::sequence = 0;
  // Settings loaded before this call are lost, so load them after it.
  GameSettings::current = GameSettings{};
  Progress::ResetStatics();
}

}  // namespace game
