#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/EngineMath.h"

namespace eng {

class Scene;

// An orthographic camera looking along +z from its object's position. The view is
// 2 * orthographicSize world units tall and as wide as the screen's aspect makes it.
class Camera : public Behaviour<Camera> {
 public:
  // Half the visible height in world units.
  float orthographicSize = 5.0f;
  Color backgroundColor{0.1f, 0.1f, 0.12f, 1.0f};
  // The main camera is the one the game's world is drawn with.
  bool isMain = true;

  // Screen pixels (origin bottom-left; z ignored) to a world point at the camera's depth plane.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  float aspect() const;  // width / height of the screen

  // The first active main camera of the scene, or nullptr.
  static Camera* Main(Scene& scene);
};

}  // namespace eng
