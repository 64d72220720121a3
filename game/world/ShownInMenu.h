#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace eng {
class GameObject;
}

namespace game {

// Keeps a decoration active only while the game is in the menu state, so that what it costs per
// frame (the glow's blur) is never paid during a round. Put it on an object that stays active.
class ShownInMenu : public eng::Behaviour<ShownInMenu> {
 public:
  eng::Ref<eng::GameObject> target;

 protected:
  // Late, so the state a click or a landing set this frame shows in this frame's picture.
  void LateUpdate() override;
  void Remap(const eng::CloneMap& map) override;
};

}  // namespace game
