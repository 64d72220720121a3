#include "game/world/DustParticle.h"

#include <glm/glm.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/core/Globals.h"
#include "game/core/State.h"
#include "game/core/Sys.h"
#include "game/gameplay/CameraController.h"

namespace game {

float DustParticle::WorldWidth() const {
  const CameraController* cc = Globals::cc.Get();
  return cc ? cc->worldWidth : 0.0f;
}

float DustParticle::Blink() const { return glm::abs(glm::sin((engine().time().time() - timer) * alphaSpeed)); }

void DustParticle::Start() {
  sRen = GetComponent<eng::SpriteRenderer>();
  if (eng::Camera* main = eng::Camera::Main(scene())) camT = &main->gameObject();
  oldGameState = Globals::gameState;
  ResetParticle();
}

void DustParticle::ResetParticle() {
  eng::Random& random = engine().cosmeticRandom();
  eng::SpriteRenderer* sprite = sRen.Get();
  if (sprite) {
    const eng::Color c = sprite->color();
    sprite->setColor({c.r, c.g, c.b, 0.0f});
  }
  alpha = 0.0f;
  alphaSpeed = random.Range(0.5f, 1.0f);
  timer = engine().time().time() + random.Range(0.0f, 6.28f);

  eng::Transform& t = transform();
  const float half = WorldWidth() * 0.5f;
  const float camY = camT ? camT->transform().position().y : 0.0f;
  const float x = random.Range(-half, half);
  const float y = camY + random.Range(-0.9f, 1.5f);
  t.setPosition({x, y, t.position().z});
  const eng::Vec3 angles = t.localEulerAngles();
  t.setLocalEulerAngles({angles.x, angles.y, random.Value() * 360.0f});

  const float mx = random.Range(-1.0f, 1.0f);
  const float my = random.Range(-1.0f, 1.0f);
  const eng::Vec2 v{mx, my};
  const float length = glm::length(v);
  moveVec = length > 1e-5f ? v / length : eng::Vec2(0.0f);
  moveSpeed = random.Range(0.0f, 0.06f);
  const float s = random.Range(0.0016f, 0.03f);
  t.setLocalScale({s, s, 1.0f});
  ++placements;
}

void DustParticle::Update() {
  eng::Transform& t = transform();
  const float now = engine().time().time();
  const eng::GameObject* cam = camT.Get();
  const eng::Vec3 camera = cam ? cam->transform().position() : eng::Vec3(0.0f);

  const eng::Vec3 start = t.position();
  const float k = eng::Clamp01((start.y - camera.y) * 0.5f + 1.0f);
  // The blink is read again below only if a placement in between has moved its phase.
  float v = Blink();
  alpha = v * 0.5f * k;
  if (eng::SpriteRenderer* sprite = sRen.Get()) {
    const eng::Color c = sprite->color();
    sprite->setColor({c.r, c.g, c.b, alpha});
  }

  // Drift along its own turned axes; the speck's scale does not shrink the step.
  const eng::Vec3 step{moveVec * moveSpeed * engine().time().deltaTime(), 0.0f};
  t.setPosition(start + t.rotation() * step);

  if (Globals::gameState != oldGameState) {
    oldGameState = Globals::gameState;
    if (Globals::gameState == State::menu) {
      ResetParticle();
      v = Blink();
    }
  }
  if (Globals::gameState == State::gameOver) return;

  if (static_cast<double>(v) < kInvisible && !alphaReset) {
    ResetParticle();
    timer = now;
    alphaReset = true;
  }
  if (v > kVisible) alphaReset = false;

  // The world position is worked out from the parent chain: once, and again only after a placement.
  eng::Vec3 at = t.position();
  const double width = static_cast<double>(WorldWidth());
  if (static_cast<double>(Sys::MathDist(camera.x, at.x)) > width * kHalfWidth) {
    ResetParticle();
    timer = now;
    at = t.position();
  }
  if (camera.y - at.y > kBelowView) {
    ResetParticle();
    const eng::Vec3 p = t.position();
    t.setPosition({p.x, camera.y + engine().cosmeticRandom().Range(1.6f, 1.8f), p.z});
  }
}

}  // namespace game
