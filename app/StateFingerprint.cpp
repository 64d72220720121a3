#include "app/StateFingerprint.h"

#include <cstdio>
#include "app/FloatBits.h"

#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "game/core/Globals.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/Player.h"

namespace app {

void StateFingerprint::MixFloat(float f) { Mix(FloatBits(f)); }

void StateFingerprint::MixPlacement(const eng::Transform& t) {
  const eng::Vec3 p = t.position();
  MixFloat(p.x);
  MixFloat(p.y);
  MixFloat(t.localEulerAngles().z);
  MixFloat(t.localScale().x);
  MixFloat(t.localScale().y);
}

void StateFingerprint::Update(eng::Engine& engine) {
  using game::Globals;
  Mix(static_cast<uint64_t>(Globals::gameState));
  Mix(static_cast<uint64_t>(Globals::scoreLevel));
  MixFloat(engine.time().time());
  eng::Random probe = engine.random();  // a copy: reading it must not move the game's source
  Mix(probe.NextU32());
  // A block tumbling off under physics moves by the physics library's own sines, which differ
  // between C libraries; the round is over by then, and the block comes back kinematic.
  if (const game::Player* player = Globals::player.Get()) {
    const auto* body = player->GetComponent<eng::Rigidbody2D>();
    if (!body || body->isKinematic()) MixPlacement(player->transform());
  }
  if (const game::CameraController* camera = Globals::cc.Get()) MixPlacement(camera->transform());
}

std::string StateFingerprint::Hex(uint64_t value) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(value));
  return buf;
}

}  // namespace app
