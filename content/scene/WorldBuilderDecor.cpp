/*
 * Adds the parts of the world that are only there to be looked at: soft shadows, drifting dust and
 * the menu glow. AddShadow serves single objects, while BuildDecor runs once per world and needs
 * the camera object to exist, since the glow hangs under it. Shadows and dust take their sprites
 * from one atlas through AtlasCell. When the engine shows nothing, both functions return before
 * loading a texture or creating anything.
 */
#include "content/scene/WorldBuilderDecor.h"

#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/world/BlurEffect.h"
#include "game/world/DustParticle.h"
#include "game/world/MaterialShadow.h"
#include "game/world/ShownInMenu.h"

namespace content {

namespace {

using D = WorldDecor;

// Atlas cells: corner top-left, edge top-right, centre bottom-left, dust speck bottom-right.
eng::Sprite AtlasCell(SceneContext& c, int column, int row) {
  return eng::Sprite::Cell(c.assets.Texture(D::kAtlas), 2, 2, column, row, D::kAtlasInset);
}

}  // namespace

void AddShadow(SceneContext& c, eng::GameObject& object) {
  // The object then has no MaterialShadow at all, so callers cannot count on finding one.
  if (c.engine.showsNothing()) return;  // looks only
  auto* shadow = object.AddComponent<game::MaterialShadow>();
  shadow->corner = AtlasCell(c, 0, 0);
  shadow->edge = AtlasCell(c, 1, 0);
  shadow->center = AtlasCell(c, 0, 1);
  shadow->shadowColor = {0.0f, 0.0f, 0.0f, D::kShadowAlpha};
  shadow->shadowSize = {D::kShadowSize, D::kShadowSize};
  shadow->shadowBorder = D::kShadowBorder;
}

void BuildDecor(SceneContext& c, eng::GameObject& camera) {
  if (c.engine.showsNothing()) return;  // looks only
  eng::GameObject* dust = c.scene.CreateObject("Dust");
  // Column 1, row 1 is the bottom-right cell; it is looked up once and shown by all the specks.
  const eng::Sprite speck = AtlasCell(c, 1, 1);
  for (int i = 0; i < D::kDustCount; ++i) {
    eng::GameObject* o = c.scene.CreateObject("DustParticle_" + std::to_string(i), dust);
    // Placed by the speck itself before its first frame; only the depth is the scene's.
    o->transform().setPosition({0.0f, 0.0f, D::kDustDepth});
    auto* sprite = o->AddComponent<eng::SpriteRenderer>();
    sprite->ShowSprite(speck);
    sprite->setColor({1.0f, 1.0f, 1.0f, D::kDustAlpha});
    o->AddComponent<game::DustParticle>();
  }

  eng::GameObject* holder = c.scene.CreateObject("Glow", &camera);
  // As a child of the camera the glow moves with it: with the camera starting at y 0, it begins at
  // y -0.35, just above the block's centre at -0.5.
  holder->transform().setLocalPosition({0.0f, D::kGlowY, D::kGlowDepth});
  eng::GameObject* glow = c.scene.CreateObject("GlowSprite", holder);
  glow->transform().setLocalScale({D::kGlowSize, D::kGlowSize, 1.0f});
  auto* sprite = glow->AddComponent<eng::SpriteRenderer>();
  // The glow has a texture of its own, so it needs no atlas cell or inset.
  sprite->setSprite(c.assets.Texture(D::kGlowSource));
  sprite->setColor({1.0f, 1.0f, 1.0f, D::kGlowAlpha});
  auto* blur = glow->AddComponent<game::BlurEffect>();
  blur->resolution = D::kGlowResolution;
  blur->iter = D::kGlowIterations;
  // The component sits on the parent, not on the sprite object it targets.
  holder->AddComponent<game::ShownInMenu>()->target = glow;
}

}  // namespace content
