#pragma once
#include <box2d/box2d.h>

#include "engine/scene/EngineMath.h"
#include "engine/scene/Handle.h"

namespace eng {

class BoxCollider2D;

// What a Box2D fixture remembers about the collider it was built from. The world owns it; it lives
// exactly as long as its fixture, which can outlast the collider by one step when the collider goes
// during a step, hence the handle.
struct FixtureTag {
  Ref<BoxCollider2D> collider;
  int layer = 0;
  // The collider's values when the shape was made; a difference means it must be re-made.
  Vec2 size{0.0f};
  Vec2 offset{0.0f};
  Vec2 scale{0.0f};
  float friction = 0.0f;
  float bounciness = 0.0f;
  // The shape as an upright box in the body's frame, and the fixture's broad-phase proxy: what
  // tells whether a move keeps the shape inside the box the broad-phase tree has for it.
  // No proxy: a shape of another kind, never told.
  Vec2 boxCentre{0.0f};
  Vec2 boxHalf{0.0f};
  float radius = 0.0f;
  const b2FixtureProxy* proxy = nullptr;

  static FixtureTag* Of(b2Fixture& fixture) { return reinterpret_cast<FixtureTag*>(fixture.GetUserData().pointer); }
};

}  // namespace eng
