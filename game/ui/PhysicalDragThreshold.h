#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace eng {
class EventSystem;
}

namespace game {

// Sets the event system's drag threshold from a physical distance, so that a press must move the
// same fraction of a centimetre before it counts as a drag on screens of any density.
class PhysicalDragThreshold : public eng::Behaviour<PhysicalDragThreshold> {
 public:
  static constexpr float inchToCm = 2.54f;
  // The event system to set; when empty, the one on this object (looked up before the first frame).
  eng::Ref<eng::EventSystem> eventSystem;

  // Threshold := dragThresholdCM x screen density (dpi) / inchToCm, truncated to whole pixels.
  // A device that cannot tell its density (0) counts at the platform's usual one: a threshold of 0
  // would turn the least jitter of a press into a drag, and no press would click.
  void SetDragThreshold();

  // The threshold in pixels for a density (dots per inch) and a distance in centimetres.
  static int ThresholdPixels(float centimetres, float dpi);

  float dragThresholdCM() const { return dragThresholdCM_; }

 protected:
  void Start() override;
  void Remap(const eng::CloneMap& map) override;

 private:
  float dragThresholdCM_ = 0.2f;
};

}  // namespace game
