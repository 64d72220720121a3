#pragma once
// Conversions between our single-precision values and Box2D's. Backend-only: the game never sees Box2D.
#include <box2d/box2d.h>

#include <glm/trigonometric.hpp>

#include "engine/scene/EngineMath.h"

namespace eng {

inline b2Vec2 ToB2(const Vec2& v) { return {v.x, v.y}; }
inline Vec2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }
inline float DegToRad(float degrees) { return glm::radians(degrees); }
inline float RadToDeg(float radians) { return glm::degrees(radians); }

}  // namespace eng
