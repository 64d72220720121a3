#pragma once
#include "engine/scene/CloneMap.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"

namespace game {

// A piece cut off the block: falls under physics and removes itself once well below the view.
class Split : public eng::Behaviour<Split> {
 public:
  eng::Ref<eng::GameObject> tran;  // unused
  eng::Ref<eng::GameObject> cam;   // the main camera's object, looked up before the first frame

  // How far below the bottom of the view a piece's centre may fall before it goes.
  static constexpr float kBelowViewMargin = 0.5f;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace game
