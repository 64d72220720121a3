#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

class GameMenu;

// Prepares a launch at scene load: writes the saved defaults on the first launch; on later ones
// counts the launch, may show the rate prompt, restores theme, sound and scores, and tests the
// progress digest (resetting the progress when it does not match).
class Initialization : public eng::Behaviour<Initialization> {
 public:
  // The menu; the same component as Globals::menu.
  eng::Ref<GameMenu> gameMenu;

  // Prompt the rating once the counter passes this.
  static constexpr int kRatePromptAfter = 2;

 protected:
  void Awake() override;
  void Remap(const eng::CloneMap& map) override;

 private:
  void FirstLaunch();
  void LaterLaunch();
};

}  // namespace game
