#pragma once
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/EngineMath.h"
#include "engine/scene/Handle.h"

namespace eng {
class Button;
class Image;
class RectTransform;
}  // namespace eng

namespace game {

// The pressed look of the play button: its image grows and turns opaque while a press that began
// on the button stays on it, and eases back when the pointer leaves or lets go.
class ButtonPlay : public eng::Behaviour<ButtonPlay> {
 public:
  eng::Ref<eng::Image> image;
  // Scale of `image` while pressed.
  float scaleFactor = 1.4f;
  // Easing rate: each frame covers fixedDeltaTime * durFactor of the remaining way.
  float durFactor = 10.0f;
  // Further images that follow the scale of `image`.
  std::vector<eng::Ref<eng::Image>> images;

  // Press tracking of one frame: true in the frame in which a press that began on the button is
  // released on it.
  bool Clicked();

 protected:
  void Start() override;
  void Update() override;
  void Remap(const eng::CloneMap& map) override;

 private:
  bool btnLocked_ = false;
  float srcAlpha_ = 1.0f;
  eng::Vec2 fxSize_{1.0f, 1.0f};
  float alpha_ = 1.0f;
  eng::Ref<eng::RectTransform> t_;
  eng::Ref<eng::Button> btn_;
};

}  // namespace game
