#pragma once
#include "content/scene/SceneContext.h"

namespace eng {
class GameObject;
}

namespace content {

// The soft decoration of the world: shadows, dust and the menu glow, with their scene settings.
struct WorldDecor {
  // Shadow tiles and dust specks share one atlas, 2 x 2 cells; each cell is read 1/32 inside its
  // border so linear filtering never mixes in a neighbour.
  static constexpr const char* kAtlas = "sprite_shadow.png";
  static constexpr float kAtlasInset = 1.0f / 32.0f;
  // A tight soft shadow: a thin dark border beside the object. Every shadow pixel is blended, and
  // the stack shows several shadows at once, so the frame stays small (measured: the default
  // 1.2 x 1.2 frame with a 0.3 border costs a software renderer about three times as much).
  static constexpr float kShadowAlpha = 0.45f;
  static constexpr float kShadowSize = 1.06f;
  static constexpr float kShadowBorder = 0.12f;

  // Enough specks to see a few at any time on the phone's screen, few enough to cost nothing.
  static constexpr int kDustCount = 24;
  // In front of the background panels (z 20), behind the shadows (object z + 1) so that both are
  // drawn one after the other from the same atlas, in one batch.
  static constexpr float kDustDepth = 5.0f;
  static constexpr float kDustAlpha = 1.0f;  // the speck drives its own alpha (at most 0.5)

  // A soft light behind the waiting block, in the menu only: its blur is made every frame it shows.
  static constexpr const char* kGlowSource = "sprite_glow.png";
  static constexpr float kGlowDepth = 20.0f;  // below the camera (z -10): world z 10
  static constexpr float kGlowY = -0.35f;     // relative to the camera
  static constexpr float kGlowSize = 3.0f;
  static constexpr float kGlowAlpha = 0.5f;
  // A small intermediate and one iteration: the downscale itself spreads the light, and the
  // software renderer pays about 4 ms a menu frame instead of 10 (128 x 128, 3 iterations).
  static constexpr int kGlowResolution = 64;
  static constexpr int kGlowIterations = 1;
};

// Gives `object` a soft shadow from the shadow atlas.
void AddShadow(SceneContext& c, eng::GameObject& object);
// The dust specks (under one "Dust" root object) and the menu glow (under the camera).
void BuildDecor(SceneContext& c, eng::GameObject& camera);

}  // namespace content
