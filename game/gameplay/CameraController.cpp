/*
 * Sizes the camera's view from the screen ratio once, then moves it a little towards its target
 * each frame. Awake fixes the size and worldWidth, Start records the height difference to the
 * block, and LateUpdate follows Globals::player sideways and the newHeight that a jump writes.
 * worldWidth also sets how far platforms slide.
 */
#include "game/gameplay/CameraController.h"

#include <cstdio>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "game/core/Globals.h"
#include "game/gameplay/Player.h"

namespace game {

namespace {
// Up to seven significant digits, as the log line has always shown them ("1.777778").
std::string FloatText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  return buf;
}
}  // namespace

void CameraController::Remap(const eng::CloneMap& map) {
  map(cam);
  map(bgCam);
}

void CameraController::Awake() {
  if (!cam) cam = GetComponent<eng::Camera>();
  const float standard = kStandardRatio;
  const eng::Device& device = engine().device();
  const float ratio = static_cast<float>(device.screenHeight) / static_cast<float>(device.screenWidth);
  engine().log().Info("aspectCoof   " + FloatText(ratio) + "    aspectStandart    " + FloatText(standard));
  if (!cam) return;
  // The size grows with height / width, so the visible width stays the same: a screen twice as
  // high as wide gets 2 / 1.7777778 * 1.5 = 1.6875. It must be set before the edge is projected
  // below.
  cam->orthographicSize = ratio / standard * kStandardOrthoSize;
  const float rightEdge = cam->ScreenToWorldPoint({static_cast<float>(device.screenWidth), 0.0f, 0.0f}).x;
  // Doubling the right edge gives the full width only with the camera at x = 0.
  worldWidth = 2.0f * rightEdge;
}

void CameraController::Start() {
  const float camY = cam ? cam->transform().position().y : transform().position().y;
  oldPos = camY;
  offset = camY - (Globals::player ? Globals::player->transform().position().y : 0.0f);
  freeze = false;
  newHeight = camY - offset;
}

void CameraController::LateUpdate() {
  eng::Camera* camera = cam.Get();
  if (!camera) return;
  eng::Transform& t = camera->transform();
  const Player* block = freeze ? nullptr : Globals::player.Get();
  if (block) {
    const float dt = engine().time().deltaTime();
    const eng::Vec3 p = t.position();
    const float x = eng::Lerp(p.x, block->transform().position().x, dt * 3.0f);
    const float y = eng::Lerp(p.y, newHeight + offset, dt * 5.0f);
    t.setPosition({x, y, p.z});
  }
  const float y = t.position().y;
  // Measured while frozen too, so a move made by Reset also shows up here.
  deltaPos = y - oldPos;
  oldPos = y;
}

void CameraController::Reset() {
  if (cam) cam->transform().setPosition({0.0f, 0.0f, -10.0f});
}

void CameraController::Mute(bool val) {
  if (auto* audio = engine().system<eng::AudioSystem>()) audio->SetListenerVolume(val ? 0.0f : 1.0f);
}

void CameraController::Scroll() {}

}  // namespace game
