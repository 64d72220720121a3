#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace game {

// Round control, on "MainController": opens a round and, after a miss, brings everything back to the menu.
class GameController : public eng::Behaviour<GameController> {
 public:
  // The play control's action: state `game`, the first platform, round score 0, score labels fade in.
  void StartGame();
  // Closes a round: waits `delay` seconds of game time, restores the block, glides the camera back
  // over 2 s while blending to the next palette, clears pieces and platforms, returns to `menu`.
  // Start it on the component that should own it (the block's, after a miss).
  eng::Routine ResetGame(float delay);

  // Length of the camera's return, in seconds.
  static constexpr float kReturnDuration = 2.0f;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace game
