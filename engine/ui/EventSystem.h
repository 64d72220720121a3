#pragma once
#include <vector>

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
  // Where the focus goes when neither the focused control nor firstSelected can be reached (a
  // screen over the others): the first reachable of these, else the first reachable button. For
  // a screen's harmless answer ("No", "Later", back), so that a press without looking does no harm.
  std::vector<Ref<GameObject>> fallbackSelected;
};

}  // namespace eng
