#pragma once
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/EngineMath.h"
#include "engine/scene/Handle.h"

namespace eng {
class GameObject;
class SpriteRenderer;
}  // namespace eng

namespace game {

// A speck of dust around the camera's view: drifts slowly, blinks in and out (never more than half
// opaque, fading out below the view's centre), and is placed again at a random spot when it is
// invisible, has left the view sideways or has fallen below it. A fixed set of specks thus fills the
// screen while the camera climbs. Draws from the engine's cosmetic random stream only.
class DustParticle : public eng::Behaviour<DustParticle> {
 public:
  // Places the speck anew: invisible, a fresh blink phase, drift and size, somewhere in the view's
  // width and around the camera's height.
  void ResetParticle();

  // Working state (public for tests and the dump).
  eng::Ref<eng::SpriteRenderer> sRen;
  float alpha = 0.0f;              // current opacity
  float alphaSpeed = 0.0f;         // blink speed, radians per second
  float timer = 0.0f;              // game time at which the blink phase is 0
  eng::Ref<eng::GameObject> camT;  // the main camera's object
  eng::Vec2 moveVec{0.0f};         // unit drift direction in the speck's own turned frame
  float moveSpeed = 0.0f;          // world units per second
  int oldGameState = 0;
  bool alphaReset = false;  // placed at a blink minimum; cleared once clearly visible again
  int placements = 0;       // how often it has been placed, the first time included

  // Sideways, a speck may stray this far from the camera (times the view width) before it goes.
  static constexpr double kHalfWidth = 0.5;
  // Below the camera's centre, a speck may fall this far before it reappears above the view.
  static constexpr float kBelowView = 1.0f;
  // The blink value under which an invisible speck is placed again, and over which it may be again.
  static constexpr double kInvisible = 0.05;
  static constexpr float kVisible = 0.5f;

 protected:
  void Start() override;
  void Update() override;

 private:
  // |sin| of the blink phase now.
  float Blink() const;
  float WorldWidth() const;
  // `step` turned by the world rotation; kept between frames when `keep` (a plain holder) until the
  // step or the angles change.
  const eng::Vec3& TurnedStep(const eng::Vec3& step, bool keep);

  glm::quat turn_{1.0f, 0.0f, 0.0f, 0.0f};
  eng::Vec3 turnAngles_{0.0f};
  eng::Vec3 stepKey_{0.0f};
  eng::Vec3 turnedStep_{0.0f};
  bool turnKnown_ = false;
};

}  // namespace game
