/*
 * Matches the target's active flag to the menu state each late step, calling SetActive only on a
 * difference; cloning passes the target through the map.
 */
#include "game/world/ShownInMenu.h"

#include "engine/scene/CloneMap.h"
#include "engine/scene/GameObject.h"
#include "game/core/Globals.h"
#include "game/core/State.h"

namespace game {

void ShownInMenu::LateUpdate() {
  eng::GameObject* object = target.Get();
  const bool shown = Globals::gameState == State::menu;
  if (object && object->activeSelf() != shown) object->SetActive(shown);
}

void ShownInMenu::Remap(const eng::CloneMap& map) { map(target); }

}  // namespace game
