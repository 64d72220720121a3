#include "game/ui/ButtonPlay.h"

#include "engine/scene/CloneMap.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace game {

void ButtonPlay::Start() {
  srcAlpha_ = image ? image->color.a : 1.0f;
  alpha_ = srcAlpha_;
  fxSize_ = {1.0f, 1.0f};
  t_ = GetComponent<eng::RectTransform>();
  btn_ = GetComponent<eng::Button>();
}

void ButtonPlay::Update() {
  if (eng::Image* img = image.Get(); img && img->enabled()) {
    // A fixed fraction of the remaining way per frame, whatever the frame time.
    const float k = engine().time().fixedDeltaTime() * durFactor;
    eng::Transform& t = img->transform();
    const eng::Vec3 s = t.localScale();
    const eng::Vec3 scaled(eng::Lerp(s.x, fxSize_.x, k), eng::Lerp(s.y, fxSize_.y, k), 0.0f);
    t.setLocalScale(scaled);
    img->color.a = eng::Lerp(img->color.a, alpha_, k);
    // The followers ease from the scale just given to `image`, not from their own, so they
    // stay in step with it even when they start out of step.
    const eng::Vec3 follow(eng::Lerp(scaled.x, fxSize_.x, k), eng::Lerp(scaled.y, fxSize_.y, k), 0.0f);
    for (const auto& ref : images)
      if (ref) ref->transform().setLocalScale(follow);
  }
  if (btn_ && btn_->interactable) Clicked();
}

bool ButtonPlay::Clicked() {
  const eng::Input& input = engine().input();
  bool pressed = false;
  bool inside = false;
  if (eng::RectTransform* rect = t_.Get()) {
    // Canvas units are taken as pixels and the anchored position as relative to the screen centre.
    const eng::Vec2 a = rect->anchoredPosition();
    const eng::Vec2 size = rect->size();
    const float x = a.x - size.x * 0.5f;
    const float y = a.y - size.y * 0.5f;
    const eng::Device& device = engine().device();
    const eng::Vec2 p = input.PointerPosition() - eng::Vec2(static_cast<float>(device.screenWidth) * 0.5f,
                                                            static_cast<float>(device.screenHeight) * 0.5f);
    inside = x <= p.x && p.x < x + size.x && y <= p.y && p.y < y + size.y;
  }
  if (inside) {
    if (input.PointerWentDown()) btnLocked_ = true;
    if (btnLocked_) {
      fxSize_ = {scaleFactor, scaleFactor};
      alpha_ = 1.0f;
      if (image) image->setEnabled(true);
      pressed = true;
    }
  } else {
    fxSize_ = {1.0f, 1.0f};
    alpha_ = srcAlpha_;
  }
  if (!input.PointerWentUp()) return false;
  const bool result = btnLocked_ && pressed;
  btnLocked_ = false;
  fxSize_ = {1.0f, 1.0f};
  alpha_ = srcAlpha_;
  if (image) image->setEnabled(true);
  return result;
}

void ButtonPlay::Remap(const eng::CloneMap& map) {
  map(image);
  for (auto& ref : images) map(ref);
  map(t_);
  map(btn_);
}

}  // namespace game
