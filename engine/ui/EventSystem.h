#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"

namespace eng {

// The user interface's input settings; the UI system reads them when it dispatches presses.
class EventSystem : public Behaviour<EventSystem> {
 public:
  using NoSubclasses = EventSystem;

  // Pixels a pointer must move before a press counts as a drag (and stops being a click).
  int pixelDragThreshold = 10;
  // The control a game controller's face button presses before the player moves the focus (or
  // when the focused one is gone); null or unreachable: the first reachable button in draw order.
  Ref<GameObject> firstSelected;
};

}  // namespace eng
