#pragma once
#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/EngineMath.h"

namespace eng {

class Scene;

// An orthographic camera looking along +z from its object's position (its rotation is not used).
// The view is 2 * orthographicSize world units tall and as wide as the screen's aspect makes it.
class Camera : public Behaviour<Camera> {
 public:
  using NoSubclasses = Camera;  // found by its kind: the main camera is looked up every frame
  // Half the visible height in world units.
  float orthographicSize = 5.0f;
  Color backgroundColor{0.1f, 0.1f, 0.12f, 1.0f};
  // How bright the backdrop quads (Renderer::fillsBars) show in the bars beside the screen.
  float barBrightness = 0.45f;
  // The main camera is the one the game's world is drawn with.
  bool isMain = true;
  // Depth range drawn, as distance in front of the camera (world units along +z).
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;

  // Screen pixels (origin bottom-left) to a world point. screen.z is the distance in front of
  // the camera, so z = 0 gives a point on the camera's own depth plane.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  // World point to screen pixels (origin bottom-left); z is the distance in front of the camera.
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  float aspect() const;  // width / height of the screen
  // Visible width and height in world units for the current screen.
  Vec2 ViewSize() const;
  // World to clip space (x, y in [-1, 1]; z carries nothing, drawing order is sorted by depth).
  glm::mat4 ViewProjection() const;

  // View size in world units of an orthographic camera on a screen of this many pixels.
  static Vec2 ViewSizeFor(float orthographicSize, int screenWidth, int screenHeight);

  // The first active, enabled main camera of the scene, or nullptr.
  static Camera* Main(Scene& scene);
};

}  // namespace eng
