/*
 * Converts a distance in centimetres into the event system's pixel threshold once, in Start, so a
 * later change of density needs another call to SetDragThreshold.
 */
#include "game/ui/PhysicalDragThreshold.h"

#include "engine/scene/CloneMap.h"
#include "engine/scene/Engine.h"
#include "engine/ui/EventSystem.h"

namespace game {

int PhysicalDragThreshold::ThresholdPixels(float centimetres, float dpi) {
  // For example, 0.2 cm at 160 dpi is 12.6, which gives 12 pixels.
  return static_cast<int>(centimetres * dpi / inchToCm);
}

void PhysicalDragThreshold::Start() {
  if (!eventSystem) eventSystem = GetComponent<eng::EventSystem>();
  SetDragThreshold();
}

void PhysicalDragThreshold::SetDragThreshold() {
  eng::EventSystem* events = eventSystem.Get();
  if (!events) return;
  const eng::Device& device = engine().device();
  const float dpi = device.dpi > 0.0f ? device.dpi : device.usualDpi;
  events->pixelDragThreshold = ThresholdPixels(dragThresholdCM_, dpi);
}

void PhysicalDragThreshold::Remap(const eng::CloneMap& map) { map(eventSystem); }

}  // namespace game
