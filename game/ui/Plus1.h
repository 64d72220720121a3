#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace eng {
class RectTransform;
class Text;
}  // namespace eng

namespace game {

// A floating "+N" label: rises and fades each frame, and removes itself once transparent.
class Plus1 : public eng::Behaviour<Plus1> {
 public:
  // Canvas units per second upwards.
  static constexpr float kRiseSpeed = 90.0f;
  // Alpha change per second.
  static constexpr float kFadeSpeed = -2.5f;

 protected:
  void Start() override;
  void Update() override;
  void Remap(const eng::CloneMap& map) override;

 private:
  eng::Ref<eng::Text> label_;
  eng::Ref<eng::RectTransform> rt_;
  eng::Ref<eng::RectTransform> parentRt_;
};

}  // namespace game
