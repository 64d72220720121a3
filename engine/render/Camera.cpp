/*
 * Converts between world units, screen pixels and clip space for a view centred on the camera's
 * position. The conversions all rest on ViewSize, which reads the device's current screen size on
 * each call, so a resize takes effect at once and nothing here is cached.
 */
#include "engine/render/Camera.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {

// A zero-sized screen (minimised window) would divide by zero; treat it as one pixel.
int AtLeastOne(int v) { return v > 0 ? v : 1; }

}  // namespace

// The height is fixed by the size and the width follows the screen: size 5 on 1080x1920 gives 10
// high and 10 * 1080 / 1920 = 5.625 wide.
Vec2 Camera::ViewSizeFor(float orthographicSize, int screenWidth, int screenHeight) {
  const float height = 2.0f * orthographicSize;
  return {height * static_cast<float>(AtLeastOne(screenWidth)) / static_cast<float>(AtLeastOne(screenHeight)), height};
}

float Camera::aspect() const {
  const Device& d = engine().device();
  return static_cast<float>(AtLeastOne(d.screenWidth)) / static_cast<float>(AtLeastOne(d.screenHeight));
}

Vec2 Camera::ViewSize() const {
  const Device& d = engine().device();
  return ViewSizeFor(orthographicSize, d.screenWidth, d.screenHeight);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  const Device& d = engine().device();
  const Vec2 view = ViewSize();
  const Vec3 eye = transform().position();
  // Taking off 0.5 puts zero at the screen's centre, where the camera looks; WorldToScreenPoint
  // adds it back.
  const float u = screen.x / static_cast<float>(AtLeastOne(d.screenWidth)) - 0.5f;
  const float v = screen.y / static_cast<float>(AtLeastOne(d.screenHeight)) - 0.5f;
  return {eye.x + u * view.x, eye.y + v * view.y, eye.z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Device& d = engine().device();
  const Vec2 view = ViewSize();
  const Vec3 eye = transform().position();
  const float u = (world.x - eye.x) / view.x + 0.5f;
  const float v = (world.y - eye.y) / view.y + 0.5f;
  return {u * static_cast<float>(AtLeastOne(d.screenWidth)), v * static_cast<float>(AtLeastOne(d.screenHeight)),
          world.z - eye.z};
}

// Each axis becomes 2 * (world - eye) / view, so half a view from the eye lands on 1. The z row
// stays zero, which makes every clip z 0.
glm::mat4 Camera::ViewProjection() const {
  const Vec2 view = ViewSize();
  const Vec3 eye = transform().position();
  glm::mat4 m(0.0f);  // column-major: m[column][row]
  m[0][0] = 2.0f / view.x;
  m[1][1] = 2.0f / view.y;
  m[3][0] = -2.0f * eye.x / view.x;
  m[3][1] = -2.0f * eye.y / view.y;
  m[3][3] = 1.0f;
  return m;
}

Camera* Camera::Main(Scene& scene) {
  return scene.FindFirstWhere<Camera>([](const Camera& c) { return c.enabled() && c.isMain; });
}

}  // namespace eng
