#pragma once
#include <functional>

#include "engine/scene/Component.h"

namespace eng {

// Fires onClick when a press that began on the button's rectangle is released on it,
// while the button is interactable. The scene binds the action.
class Button : public Behaviour<Button> {
 public:
  using NoSubclasses = Button;

  bool interactable = true;
  std::function<void()> onClick;

  // Event system only: the press began on this button.
  bool pressed = false;
};

}  // namespace eng
