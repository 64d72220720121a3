#include "content/scene/MainScene.h"

#include <optional>
#include <string>

#include "content/scene/AssetCache.h"
#include "content/scene/ContentLoader.h"
#include "content/scene/ContentRecords.h"
#include "content/scene/HudBuilder.h"
#include "content/scene/MenuBuilder.h"
#include "content/scene/SceneContext.h"
#include "content/scene/ServicesBuilder.h"
#include "content/scene/WorldBuilder.h"
#include "engine/platform/RegularFile.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/core/Data.h"
#include "game/core/GameController.h"
#include "game/core/GameSettings.h"
#include "game/core/Globals.h"
#include "game/core/Initialization.h"
#include "game/services/Leaderboard.h"
#include "game/ui/GameMenu.h"
#include "game/ui/Lang.h"
#include "game/ui/PhysicalDragThreshold.h"
#include "game/ui/ScoreUI.h"
#include "game/world/BgElement.h"

namespace content {

namespace {

// The content files do not change while the game runs, yet one process may build many scenes (a
// verifier one per replay, tests one per case): a parse is kept while the files read the same and
// it wrote nothing to the log (a damaged file warns in every scene that reads it).
const GameContent& LoadContent(const ContentPaths& paths, eng::Log& log) {
  static std::string keptKey;
  static std::optional<GameContent> kept;
  std::string key = paths.dataDir;
  for (const char* name : {"palettes.json", "settings.json", "texts.json", "themes.json"}) {
    std::string bytes, why;
    key += '\n';
    key += name;
    if (eng::ReadRegularFile(paths.Data(name), bytes, why)) key += ":" + std::to_string(bytes.size()) + ":" + bytes;
  }
  if (kept && key == keptKey) return *kept;
  const size_t linesBefore = log.Lines().size() + log.droppedLines();
  GameContent content = ContentLoader(paths, log).LoadAll();
  if (log.Lines().size() + log.droppedLines() == linesBefore) {
    kept = std::move(content);
    keptKey = std::move(key);
    return *kept;
  }
  kept.reset();
  static GameContent warned;
  warned = std::move(content);
  return warned;
}

}  // namespace

namespace {

// A named child of a screen, whether or not the screen is shown now (scene look-ups see active
// objects only).
eng::GameObject* ChildNamed(const eng::GameObject* parent, std::string_view name) {
  if (!parent) return nullptr;
  const eng::Transform& t = parent->transform();
  for (int i = 0; i < t.childCount(); ++i)
    if (t.GetChild(i)->gameObject().name() == name) return &t.GetChild(i)->gameObject();
  return nullptr;
}

void FillData(game::Data& data, SceneContext& c, const WorldObjects& world) {
  for (const PaletteRecord& palette : c.content.palettes) data.colorScheme.push_back(MakeColorScheme(palette));
  for (const ThemeRecord& theme : c.content.themes) data.levelTheme.push_back(MakeLevelTheme(theme, c.assets));
  data.hit = world.hitTemplate;
  data.snd_buySuccess = c.assets.Clip("buy_success.ogg");
  data.snd_buyError = c.assets.Clip("buy_error.ogg");
}

eng::GameObject* BuildCanvas(SceneContext& c) {
  eng::GameObject* canvas = c.scene.CreateObject("Canvas");
  auto* root = canvas->AddComponent<eng::Canvas>();
  root->referenceResolution = {1080.0f, 1920.0f};
  root->matchWidthOrHeight = 0.5f;
  // A portrait screen wider than 9:16 keeps the full layout height and shows more width.
  root->keepReferenceHeight = true;
  canvas->AddComponent<eng::EventSystem>();
  canvas->AddComponent<game::PhysicalDragThreshold>();
  // The shaded screens (themes, exit, rate prompt) are modal: presses never reach what lies beneath.
  if (auto* ui = c.engine.system<eng::UiSystem>()) ui->imagesBlockPresses = true;
  return canvas;
}

}  // namespace

void BuildMainScene(eng::Engine& engine, const ContentPaths& paths) {
  // One process may build many scenes (tests): start every static afresh.
  game::Globals::ResetStatics();
  game::BgElement::ResetStatics();

  const GameContent& content = LoadContent(paths, engine.log());
  game::GameSettings::current = MakeGameSettings(content.settings);
  AssetCache assets(paths, engine.log());
  eng::Scene& scene = engine.scene();
  SceneContext c{engine, scene, content, assets, game::Lang::BaseLanguage(engine.device().language)};

  scene.BeginLoad();
  // Creation steps run in the order of these adds: the registry first, start-up last of all.
  eng::GameObject* controller = scene.CreateObject("MainController");
  controller->AddComponent<game::Globals>();
  auto* data = controller->AddComponent<game::Data>();
  auto* rounds = controller->AddComponent<game::GameController>();
  auto* menu = controller->AddComponent<game::GameMenu>();
  auto* leaderboard = controller->AddComponent<game::Leaderboard>();

  const WorldObjects world = BuildWorld(c);
  FillData(*data, c, world);

  eng::GameObject* canvas = BuildCanvas(c);
  eng::GameObject* score = BuildHud(c, *canvas, *data);
  BuildMenus(c, *canvas, *menu, *rounds, *score->GetComponent<game::ScoreUI>(), *leaderboard);
  BuildServices(c, *canvas, *controller, *menu);
  // A controller's face button (or Space, Enter) starts on the play control; on a screen over the
  // menu, on its harmless answer.
  if (auto* events = canvas->GetComponent<eng::EventSystem>()) {
    events->firstSelected = scene.Find("Canvas/scr_main/btn_play");
    for (const auto& [screen, button] :
         {std::pair{menu->scr_exit.Get(), "btn_no"}, std::pair{menu->scr_rateThisLabel.Get(), "btn_later"},
          std::pair{menu->scr_levels.Get(), "btn_back"}})
      if (eng::GameObject* safe = ChildNamed(screen, button)) events->fallbackSelected.emplace_back(safe);
  }

  auto* startUp = controller->AddComponent<game::Initialization>();
  startUp->gameMenu = menu;
  scene.EndLoad();
}

}  // namespace content
