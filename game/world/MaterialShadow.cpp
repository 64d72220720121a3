/*
 * Builds and drives a nine-tile shadow that lives beside its object in the scene. Each late step
 * makes sure the frame exists, moves it to the object, and lays the tiles out again if a setting,
 * a derived value or the scale differs from the remembered copies. The layout writes the derived
 * size, border and colour, which the next step's positioning and change check read back. Disabling
 * tears the frame down, and the next late step rebuilds it.
 */
#include "game/world/MaterialShadow.h"

#include <glm/glm.hpp>

#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace game {

namespace {

enum class TileSprite { Corner, Edge, Center };

// Which sprite each tile shows and its z rotation in degrees, row by row from the top.
struct TileKind {
  TileSprite sprite;
  float rotation;
};
// Turning counterclockwise, the top-right corner reaches the top left at 90, the bottom left at
// 180 and the bottom right at 270; the top edge goes round the same way.
constexpr TileKind kTiles[9] = {
    {TileSprite::Corner, 90.0f},  {TileSprite::Edge, 0.0f},   {TileSprite::Corner, 0.0f},
    {TileSprite::Edge, 90.0f},    {TileSprite::Center, 0.0f}, {TileSprite::Edge, 270.0f},
    {TileSprite::Corner, 180.0f}, {TileSprite::Edge, 180.0f}, {TileSprite::Corner, 270.0f},
};

}  // namespace

std::unique_ptr<eng::Component> MaterialShadow::Duplicate() const {
  auto copy = std::make_unique<MaterialShadow>(*this);
  // The member-wise copy still refers to the original's frame. Left set, it would make Init return
  // early, and disabling the copy would destroy the original's tiles.
  copy->container.Reset();
  for (auto& tile : copy->frame) tile.Reset();
  return copy;
}

void MaterialShadow::ComputeConstrainOffset() {
  // Both sides must be positive, as each is a divisor. A size of 1.2 by 0.6 gives (0.5, 2).
  if (constrain && shadowSize.x > 0.0f && shadowSize.y > 0.0f)
    constrainOffset = {shadowSize.y / shadowSize.x, shadowSize.x / shadowSize.y};
  else constrainOffset = {0.0f, 0.0f};
}

void MaterialShadow::Init() {
  if (container) return;
  eng::Transform& own = transform();
  oldTScale = own.localScale();
  oldConstrain = constrain;

  eng::Scene& s = scene();
  eng::GameObject* box = s.CreateObject(gameObject().name() + kContainerSuffix);
  box->setHideAndDontSave(true);
  container = box;

  for (int i = 0; i < 9; ++i) {
    eng::GameObject* tile = s.CreateObject(kTilePrefix + std::to_string(i), box);
    auto* sprite = tile->AddComponent<eng::SpriteRenderer>();
    frame[static_cast<size_t>(i)] = sprite;
    // Starts from the full setting; UpdateShadowParams replaces only the alpha, so the red, green
    // and blue set here last until then.
    shadowColorReal = shadowColor;
    sprite->setColor(shadowColorReal);
    tile->setHideAndDontSave(true);
    const TileKind& kind = kTiles[i];
    sprite->ShowSprite(kind.sprite == TileSprite::Corner ? corner : kind.sprite == TileSprite::Edge ? edge : center);
  }
  for (int i = 0; i < 9; ++i)
    frame[static_cast<size_t>(i)]->transform().setLocalEulerAngles({0.0f, 0.0f, kTiles[i].rotation});

  box->transform().setEulerAngles({0.0f, 0.0f, own.eulerAngles().z});
  ComputeConstrainOffset();
  UpdateShadowParams();
}

void MaterialShadow::UpdateShadowParams() {
  const eng::Vec3 scale = transform().localScale();
  const float w = scale.x * shadowSize.x;
  const float h = scale.y * shadowSize.y;
  shadowSizeReal = {w, h};
  const float m = glm::min(w, h);
  // The smaller side sets the border and the fading. With scale 0.25, size 1.2 and border 0.3, w
  // and h are 0.3, b is 0.09 and a black opaque shadow gets alpha 0.05 + 0.95 * 0.6 = 0.62.
  const float b = eng::Lerp(0.0f, shadowBorder, m);
  shadowBorderReal = b;
  shadowColorReal.a = eng::Lerp(0.05f, shadowColor.a, 2.0f * m);

  // Edges and centre stretch between the corners and never turn inside out.
  const float across = glm::max(w - b, 0.0f);
  const float up = glm::max(h - b, 0.0f);
  // The left and right edges are turned by a quarter, so their local x runs vertically and takes
  // the long side.
  const eng::Vec2 scales[9] = {{b, b},  {across, b}, {b, b},      {up, b}, {across, up},
                               {up, b}, {b, b},      {across, b}, {b, b}};
  const float hx = w * 0.5f, hy = h * 0.5f;
  const eng::Vec3 positions[9] = {{-hx, hy, 0.0f},   {0.0f, hy, 0.0f},   {hx, hy, 0.0f},
                                  {-hx, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {hx, 0.0f, 0.0f},
                                  {-hx, -hy, 0.0f},  {0.0f, -hy, 0.0f},  {hx, -hy, 0.0f}};
  for (size_t i = 0; i < 9; ++i) {
    eng::SpriteRenderer* tile = frame[i].Get();
    if (!tile) continue;
    tile->transform().setLocalScale({scales[i].x, scales[i].y, 1.0f});
    tile->setColor(shadowColorReal);
  }
  for (size_t i = 0; i < 9; ++i)
    if (eng::SpriteRenderer* tile = frame[i].Get()) tile->transform().setLocalPosition(positions[i]);
}

void MaterialShadow::ShadowPosition() {
  eng::GameObject* box = container.Get();
  if (!box) return;
  const eng::Transform& own = transform();
  // Small shadows sit closer: at height 0.3 and distance.y -0.02 the offset is -0.016.
  const float dy = eng::Lerp(-0.01f, distance.y, 2.0f * shadowSizeReal.y);
  box->transform().setPosition(own.position() + eng::Vec3(distance.x, dy, 1.0f));
  box->transform().setEulerAngles({0.0f, 0.0f, own.eulerAngles().z});
}

bool MaterialShadow::ChangedParams() {
  // Switching constrain on captures the proportion of that moment, which later edits then keep.
  if (constrain != oldConstrain) {
    oldConstrain = constrain;
    ComputeConstrainOffset();
  }
  const eng::Vec3 scale = transform().localScale();
  if (shadowSize == oldSize && shadowBorder == oldBorder && shadowColor == oldColor && shadowSizeReal == oldSizeReal &&
      shadowBorderReal == oldBorderReal && shadowColorReal == oldColorReal && scale == oldTScale)
    return false;
  // Remembered before the rules below and before the new layout, so a value these alter counts as
  // a change once more on the next call, after which it settles.
  oldSize = shadowSize;
  oldBorder = shadowBorder;
  oldColor = shadowColor;
  oldSizeReal = shadowSizeReal;
  oldBorderReal = shadowBorderReal;
  oldColorReal = shadowColorReal;
  oldTScale = scale;
  if (constrain) {
    // x leads and y follows it.
    shadowSize.y = shadowSize.x * constrainOffset.x;
    // With offsets (0.5, 2), setting x to 2 makes y 1 and leaves x at 2; an edit of y alone is
    // overwritten.
    shadowSize.x = shadowSize.y * constrainOffset.y;
  }
  shadowBorder = eng::Clamp(shadowBorder, 0.0f, 1.0f);
  shadowSize = glm::max(shadowSize, eng::Vec2(0.0f));
  return true;
}

void MaterialShadow::LateUpdate() {
  Init();
  ShadowPosition();
  if (ChangedParams()) UpdateShadowParams();
}

void MaterialShadow::OnDisable() {
  eng::GameObject* box = container.Get();
  if (!box) return;
  eng::Scene& s = scene();
  for (auto& tile : frame) {
    if (eng::SpriteRenderer* sprite = tile.Get()) s.DestroyImmediate(&sprite->gameObject());
    tile.Reset();
  }
  s.DestroyImmediate(box);
  container.Reset();
}

}  // namespace game
