#pragma once
#include <array>
#include <string>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/EngineMath.h"
#include "engine/scene/Handle.h"

namespace eng {
class GameObject;
class SpriteRenderer;
}  // namespace eng

namespace game {

// A soft drop shadow: nine sprite tiles (corners, edges, centre) framing a rectangle a little larger
// than the object, one unit behind it. Corners and edges keep the border's width while edges and
// centre stretch, so the shadow stays soft at any scale; small objects get a narrower, fainter one.
// The frame is a root object of its own ("<name>_MatShadow"), hidden and never saved; it follows
// the object in the late step and is laid out again when the object's scale or a setting changes.
class MaterialShadow : public eng::Behaviour<MaterialShadow> {
 public:
  // Settings.
  eng::Sprite edge;    // drawn as the top edge when not rotated
  eng::Sprite corner;  // drawn as the top-right corner when not rotated
  eng::Sprite center;
  eng::Color shadowColor{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Color shadowColorReal{0.0f, 0.0f, 0.0f, 1.0f};  // what the tiles show
  bool constrain = true;                               // keep shadowSize's proportion when edited
  eng::Vec2 shadowSize{1.2f, 1.2f};                    // multiple of the object's local scale
  eng::Vec2 shadowSizeReal{0.0f};                      // W, H in world units
  float shadowBorder = 0.3f;                           // soft border width, clamped to [0, 1]
  float shadowBorderReal = 0.0f;                       // b
  eng::Vec2 distance{0.0f, -0.02f};                    // offset from the object

  // Working state.
  std::array<eng::Ref<eng::SpriteRenderer>, 9> frame;  // the tiles, row by row from the top
  eng::Vec2 oldSizeReal{0.0f};
  float oldBorderReal = 0.0f;
  eng::Color oldColorReal{0.0f};
  eng::Vec2 oldSize{0.0f};
  float oldBorder = 0.0f;
  eng::Color oldColor{0.0f};
  eng::Vec3 oldTScale{0.0f};
  bool oldConstrain = false;
  eng::Vec2 constrainOffset{0.0f};      // (y / x, x / y) of shadowSize, kept while constrain is on
  eng::Ref<eng::GameObject> container;  // parent of the nine tiles

  static constexpr const char* kContainerSuffix = "_MatShadow";
  static constexpr const char* kTilePrefix = "ShadowElement_";

  // Builds the frame when there is none: container, tiles, rotations, then the layout.
  void Init();
  // Puts the container at the object's position (+ distance, 1 unit deeper) and z rotation.
  void ShadowPosition();
  // True when a setting or the object's local scale changed since the last call (and applies the
  // proportion and range rules to the settings then).
  bool ChangedParams();
  // Sizes, border, colour and tile layout from the object's local scale and the settings.
  void UpdateShadowParams();

 protected:
  void Start() override { Init(); }
  void LateUpdate() override;
  void OnDisable() override;
  // A copy (a clone of the object) builds a frame of its own; the original's stays with it.
  std::unique_ptr<eng::Component> Duplicate() const override;

 private:
  void ComputeConstrainOffset();
};

}  // namespace game
