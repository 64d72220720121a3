#include "game/world/DustParticle.h"

#include <cmath>
#include <cstring>

#include <glm/glm.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/core/Globals.h"
#include "game/core/State.h"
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

namespace {

// How a speck's world position relates to its local one: the same (a root), the same but for the
// sign of a zero (under a root parent that sits at the origin unturned at unit scale, the usual
// "Dust" holder), or only through the parent chain.
enum class Chain { Root, Plain, Other };

// What every speck reads of the frame, worked out once per frame for all of them (the specks run
// one after another, and nothing between them moves the camera or changes the clock).
struct FrameView {
  const eng::Engine* engine = nullptr;
  int64_t frame = -1;
  eng::ObjectId camera;
  eng::Vec3 cameraAt{0.0f};
  double width = 0.0;
  const eng::Transform* parent = nullptr;  // the first speck's holder, and how it passes positions
  Chain chain = Chain::Other;
};
FrameView view;

bool PositiveZero(float v) { return v == 0.0f && !std::signbit(v); }

Chain ChainOf(const eng::Transform& t) {
  const eng::Transform* p = t.parent();
  if (!p) return Chain::Root;
  const eng::Vec3& at = p->localPosition();
  const eng::Vec3& angles = p->localEulerAngles();
  if (!p->parent() && PositiveZero(at.x) && PositiveZero(at.y) && PositiveZero(at.z) && angles == eng::Vec3(0.0f) &&
      p->localScale() == eng::Vec3(1.0f))
    return Chain::Plain;
  return Chain::Other;
}

// The world position as Transform::position() gives it: through such a parent the sum and products
// leave every component as it is, and only turn a zero into +0.
eng::Vec3 WorldOf(const eng::Transform& t, Chain chain) {
  switch (chain) {
    case Chain::Root: return t.localPosition();
    case Chain::Plain: return t.localPosition() + eng::Vec3(0.0f);
    case Chain::Other: break;
  }
  return t.position();
}

void SetWorldOf(eng::Transform& t, Chain chain, const eng::Vec3& world) {
  switch (chain) {
    case Chain::Root: t.setLocalPosition(world); return;
    case Chain::Plain: t.setLocalPosition(world + eng::Vec3(0.0f)); return;
    case Chain::Other: break;
  }
  t.setPosition(world);
}

}  // namespace

const eng::Vec3& DustParticle::TurnedStep(const eng::Vec3& step, bool keep) {
  // Under a plain holder the world rotation changes only with the speck's own angles (a placement),
  // and the step only with the frame time or the drift: the turned step is kept until one changes.
  const eng::Transform& t = transform();
  const bool sameTurn = keep && turnKnown_ && turnAngles_ == t.localEulerAngles();
  if (sameTurn && std::memcmp(&step, &stepKey_, sizeof step) == 0) return turnedStep_;
  if (!sameTurn) {
    turn_ = t.rotation();
    turnAngles_ = t.localEulerAngles();
  }
  turnKnown_ = keep;
  stepKey_ = step;
  turnedStep_ = turn_ * step;
  return turnedStep_;
}

void DustParticle::Update() {
  eng::Engine& e = engine();
  eng::Transform& t = transform();
  if (view.engine != &e || view.frame != e.frame() || !(view.camera == camT.Id())) {
    view.engine = &e;
    view.frame = e.frame();
    view.camera = camT.Id();
    const eng::GameObject* cam = camT.Get();
    view.cameraAt = cam ? cam->transform().position() : eng::Vec3(0.0f);
    view.width = static_cast<double>(WorldWidth());
    view.parent = t.parent();
    view.chain = ChainOf(t);
  }
  const Chain chain = t.parent() == view.parent ? view.chain : ChainOf(t);
  const float now = e.time().time();
  const eng::Vec3 camera = view.cameraAt;

  const eng::Vec3 start = WorldOf(t, chain);
  const float k = eng::Clamp01((start.y - camera.y) * 0.5f + 1.0f);
  // The blink is read again below only if a placement in between has moved its phase.
  float v = glm::abs(glm::sin((now - timer) * alphaSpeed));
  alpha = v * 0.5f * k;
  if (eng::SpriteRenderer* sprite = sRen.Get()) {
    const eng::Color c = sprite->color();
    sprite->setColor({c.r, c.g, c.b, alpha});
  }

  // Drift along its own turned axes; the speck's scale does not shrink the step.
  const eng::Vec3 step{moveVec * moveSpeed * e.time().deltaTime(), 0.0f};
  // Most frames the kept turned step serves as it is; the check is here so that it costs no call.
  const bool keep = chain != Chain::Other;
  const bool kept =
      keep && turnKnown_ && std::memcmp(&step, &stepKey_, sizeof step) == 0 && turnAngles_ == t.localEulerAngles();
  SetWorldOf(t, chain, start + (kept ? turnedStep_ : TurnedStep(step, keep)));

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

  eng::Vec3 at = WorldOf(t, chain);
  // Sys::MathDist(camera.x, at.x), written out so that it costs no call.
  if (static_cast<double>(std::fabs(at.x - camera.x)) > view.width * kHalfWidth) {
    ResetParticle();
    timer = now;
    at = WorldOf(t, chain);
  }
  if (camera.y - at.y > kBelowView) {
    ResetParticle();
    const eng::Vec3 p = WorldOf(t, chain);
    SetWorldOf(t, chain, {p.x, camera.y + e.cosmeticRandom().Range(1.6f, 1.8f), p.z});
  }
}

}  // namespace game
