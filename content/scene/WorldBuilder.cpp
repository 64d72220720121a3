#include "content/scene/WorldBuilder.h"

#include "content/scene/WorldBuilderDecor.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/AnimationCurve.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/core/Colors.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/Hit.h"
#include "game/gameplay/JumpSource.h"
#include "game/gameplay/Platform.h"
#include "game/gameplay/Player.h"
#include "game/world/BgElement.h"
#include "game/world/Level.h"

namespace content {

namespace {

using L = WorldLayout;

const ThemeRecord& FirstTheme(const SceneContext& c) { return c.content.themes.front(); }

// A textured quad whose material offers the theme's main and mask textures.
eng::QuadRenderer* AddQuad(SceneContext& c, eng::GameObject& object, const std::string& texture,
                           const std::string& mask) {
  auto* quad = object.AddComponent<eng::QuadRenderer>();
  quad->material().mainTexture = c.assets.Texture(texture);
  quad->material().SetTexture("_MaskTex", c.assets.Texture(mask));
  return quad;
}

void AddKinematicBox(eng::GameObject& object) {
  object.AddComponent<eng::Rigidbody2D>()->setKinematic(true);
  object.AddComponent<eng::BoxCollider2D>();
}

// 0 at both ends and flat beyond them, a hop of kHopHeight at the middle (a parabola).
eng::AnimationCurve HopCurve() {
  const float slope = 4.0f * L::kHopHeight;
  return eng::AnimationCurve(
      {{0.0f, 0.0f, slope, slope}, {0.5f, L::kHopHeight, 0.0f, 0.0f}, {1.0f, 0.0f, -slope, -slope}});
}

eng::GameObject* BuildPlayer(SceneContext& c) {
  const ThemeRecord& theme = FirstTheme(c);
  eng::GameObject* player = c.scene.CreateObject("Player");
  player->setLayer(L::kBlockLayer);
  player->transform().setPosition({0.0f, L::kBlockStartY, 0.0f});
  AddQuad(c, *player, theme.player, theme.playerMask);
  AddKinematicBox(*player);
  player->AddComponent<eng::AudioSource>();

  eng::GameObject* jumpObject = c.scene.CreateObject("JumpSource", player);
  jumpObject->AddComponent<eng::AudioSource>();
  auto* jumpSource = jumpObject->AddComponent<game::JumpSource>();
  jumpSource->clip.push_back(c.assets.Clip(theme.jump));

  // Cut-off pieces are clones of the block and so take its shadow along.
  AddShadow(c, *player);
  auto* block = player->AddComponent<game::Player>();
  block->jumpCurve = HopCurve();
  block->jumpSrc = jumpSource;
  block->sndSplit = theme.split.empty() ? nullptr : c.assets.Clip(theme.split.front());
  return player;
}

eng::GameObject* BuildCamera(SceneContext& c) {
  eng::GameObject* object = c.scene.CreateObject("Main Camera");
  object->transform().setPosition({0.0f, L::kBlockStartY + L::kCameraOffset, L::kCameraDepth});
  auto* camera = object->AddComponent<eng::Camera>();
  camera->orthographicSize = game::CameraController::kStandardOrthoSize;
  camera->isMain = true;
  // Panels recede 2 units per panel as the column grows; keep a long column in view.
  camera->farClipPlane = 100000.0f;
  auto* follow = object->AddComponent<game::CameraController>();
  follow->cam = camera;
  return object;
}

eng::GameObject* BuildFloor(SceneContext& c) {
  const ThemeRecord& theme = FirstTheme(c);
  eng::GameObject* floor = c.scene.CreateObject("Floor");
  floor->setLayer(L::kGroundLayer);
  floor->transform().setPosition({0.0f, L::kFloorTop - L::kFloorHeight * 0.5f, L::kFloorDepth});
  floor->transform().setLocalScale({L::kFloorWidth, L::kFloorHeight, 1.0f});
  auto* quad = AddQuad(c, *floor, theme.floor, theme.floorMask);
  quad->material().mainTextureScale = {L::kFloorWidth * 0.5f, L::kFloorHeight * 0.5f};
  quad->fillsBars = true;  // the bars beside a landscape screen carry on the floor and the column
  AddKinematicBox(*floor);
  return floor;
}

void BuildBackground(SceneContext& c, WorldObjects& w) {
  const ThemeRecord& theme = FirstTheme(c);
  w.bgContainer = c.scene.CreateObject("Background");
  w.bgContainer->transform().setPosition({0.0f, 0.0f, L::kContainerDepth});

  eng::GameObject* panel = c.scene.CreateObject("BgElem", w.bgContainer);
  panel->transform().setLocalPosition({0.0f, 0.0f, L::kFirstPanelDepth});
  panel->transform().setLocalScale({L::kPanelWidth, L::kFirstPanelHeight, 1.0f});
  auto* quad = AddQuad(c, *panel, theme.bg, theme.bgMask);
  quad->material().mainTextureScale = {L::kPanelWidth * 0.5f, L::kFirstPanelHeight * 0.5f};
  quad->material().SetColor("_Color2", eng::Color(1.0f));
  quad->fillsBars = true;
  auto* element = panel->AddComponent<game::BgElement>();
  // The bottom panel keeps a colour set of its own, apart from the registry's working sets.
  element->colors = std::make_shared<game::Colors>();
  w.firstPanel = panel;
}

eng::GameObject* BuildPlatformTemplate(SceneContext& c) {
  const ThemeRecord& theme = FirstTheme(c);
  eng::GameObject* platform = c.scene.CreateTemplate("Platform");
  platform->setLayer(L::kGroundLayer);
  platform->transform().setLocalScale(eng::Vec3(1.0f));
  AddQuad(c, *platform, theme.platform, theme.platformMask);
  auto* slide = platform->AddComponent<game::Platform>();
  slide->speed = L::kPlatformSpeed;
  slide->isEven = false;
  slide->isMoving = true;
  platform->AddComponent<eng::AudioSource>();
  AddKinematicBox(*platform);
  AddShadow(c, *platform);
  return platform;
}

eng::GameObject* BuildHitTemplate(SceneContext& c) {
  const ThemeRecord& theme = FirstTheme(c);
  eng::GameObject* hit = c.scene.CreateTemplate("Hit");
  auto* effect = hit->AddComponent<game::Hit>();
  // A glow bar along the platform's top surface, rounded off at both ends.
  constexpr float kBarHeight = 0.16f;
  constexpr float kCapWidth = 0.08f;
  constexpr float kHalfTexel = 0.5f / 16.0f;  // of the 16-texel-wide cap (less of the wider bar)
  auto makeSprite = [&](const char* name, const std::string& file, float x, float width, float flip) {
    eng::GameObject* part = c.scene.CreateTemplate(name, hit);
    part->transform().setLocalPosition({x, 0.0f, -0.01f});
    part->transform().setLocalScale({flip, 1.0f, 1.0f});
    auto* sprite = part->AddComponent<eng::SpriteRenderer>();
    // Half a texel in from every side: textures repeat, and a cap sampled up to its very edge
    // blends in the bright column from its other side, a thin stray line beyond the bar's end.
    sprite->ShowSprite(eng::Sprite::Cell(c.assets.Texture(file), 1, 1, 0, 0, kHalfTexel));
    sprite->size = {width, kBarHeight};
    return sprite;
  };
  effect->midSprite = makeSprite("Mid", "sprite_hitMid.png", 0.0f, 1.0f, 1.0f);
  effect->leftSprite = makeSprite("Left", "sprite_hitSide.png", -0.5f - kCapWidth * 0.5f, kCapWidth, -1.0f);
  effect->rightSprite = makeSprite("Right", "sprite_hitSide.png", 0.5f + kCapWidth * 0.5f, kCapWidth, 1.0f);
  hit->AddComponent<eng::AudioSource>()->clip = c.assets.Clip(theme.hit);
  return hit;
}

}  // namespace

WorldObjects BuildWorld(SceneContext& c) {
  WorldObjects w;
  w.player = BuildPlayer(c);
  w.camera = BuildCamera(c);
  BuildBackground(c, w);
  w.floor = BuildFloor(c);
  w.platformTemplate = BuildPlatformTemplate(c);
  w.hitTemplate = BuildHitTemplate(c);
  BuildDecor(c, *w.camera);

  w.levelContainer = c.scene.CreateObject("LevelContainer");
  w.level = c.scene.CreateObject("Level", w.levelContainer);
  auto* level = w.level->AddComponent<game::Level>();
  level->floor = w.floor;
  level->bgContainer = w.bgContainer;
  level->platform_pfb = w.platformTemplate;
  level->lastBgElem = w.firstPanel->GetComponent<game::BgElement>();
  return w;
}

}  // namespace content
