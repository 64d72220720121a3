/*
 * Keeps the background panels linked, listed and trimmed. A waking panel first points its links at
 * itself and rebuilds the shared list from the scene, and Level joins it to the column after
 * cloning. The first panel to wake is marked as the bottom one and stops updating, while the
 * others destroy their own object once the block is far enough above them.
 */
#include "game/world/BgElement.h"

#include <glm/glm.hpp>

#include "engine/scene/CloneMap.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/core/Globals.h"
#include "game/gameplay/Player.h"

namespace game {

eng::Ref<BgElement> BgElement::nearest;
std::vector<eng::Ref<BgElement>> BgElement::collection;
bool BgElement::firstFlag = false;

BgElement::BgElement() : colors(Globals::firstColors) {}

// The cached height is left out as well, so a clone reads its own y on its first update.
BgElement::BgElement(const BgElement& other)
    : eng::Behaviour<BgElement>(other), colors(other.colors), next(other.next), prev(other.prev) {}

void BgElement::ResetStatics() {
  nearest.Reset();
  collection.clear();
  firstFlag = false;
}

void BgElement::Awake() {
  next = this;
  prev = this;
  collection.clear();
  for (BgElement* panel : scene().FindAll<BgElement>()) collection.emplace_back(panel);
  if (!nearest) nearest = this;
  if (!firstFlag) {
    firstFlag = true;
    first_ = true;
    SetUpdateUsed(false);  // the bottom panel stays: its Update never does anything
  }
}

void BgElement::Update() {
  if (first_) return;
  const Player* block = Globals::player.Get();
  if (!block) return;
  const eng::Transform& own = transform();
  // The stamp covers the parents too, since moving the container also moves its panels.
  const uint64_t stamp = own.LatestChangeUpTheChain();
  if (!ownKnown_ || stamp != ownStamp_) {
    ownY_ = own.position().y;
    ownStamp_ = stamp;
    ownKnown_ = true;
  }
  const float below = block->transform().position().y - ownY_;
  if (below > kKeepDistance) scene().Destroy(&gameObject());
}

BgElement* BgElement::GetNearest() {
  if (!Globals::player) return nullptr;
  const eng::Vec3 block = Globals::player->transform().position();
  const eng::Vec2 target(block.x, block.y);
  BgElement* best = nullptr;
  float bestDistance = 0.0f;
  for (const eng::Ref<BgElement>& ref : collection) {
    BgElement* panel = ref.Get();
    if (!panel) continue;
    // Depth is ignored because panels sit at stepped z values.
    const eng::Vec3 p = panel->transform().position();
    const float distance = glm::length(eng::Vec2(p.x, p.y) - target);
    if (!best || distance < bestDistance) {
      best = panel;
      bestDistance = distance;
    }
  }
  return best;
}

void BgElement::Remap(const eng::CloneMap& map) {
  map(next);
  map(prev);
}

}  // namespace game
