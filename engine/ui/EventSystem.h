#pragma once
#include "engine/scene/Component.h"

namespace eng {

// The user interface's input settings; the UI system reads them when it dispatches presses.
class EventSystem : public Behaviour<EventSystem> {
 public:
  // Pixels a pointer must move before a press counts as a drag (and stops being a click).
  int pixelDragThreshold = 10;
};

}  // namespace eng
