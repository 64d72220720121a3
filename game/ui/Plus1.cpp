/*
 * Moves a label upwards and lowers its alpha by the frame time, then destroys the whole object.
 * The text decides the end: without one, the object just keeps rising.
 */
#include "game/ui/Plus1.h"

#include "engine/scene/CloneMap.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace game {

void Plus1::Start() {
  label_ = GetComponent<eng::Text>();
  rt_ = GetComponent<eng::RectTransform>();
  if (eng::Transform* parent = transform().parent())
    parentRt_ = parent->gameObject().GetComponent<eng::RectTransform>();
}

void Plus1::Update() {
  const float dt = engine().time().deltaTime();
  if (eng::RectTransform* rt = rt_.Get()) {
    const eng::Vec2 p = rt->anchoredPosition();
    rt->setAnchoredPosition({p.x, p.y + dt * kRiseSpeed});
  }
  eng::Text* label = label_.Get();
  if (!label) return;
  // From alpha 1 this takes 0.4 s, in which the label rises 36 units.
  label->color.a += dt * kFadeSpeed;
  if (label->color.a <= 0.0f) scene().Destroy(&gameObject());
}

void Plus1::Remap(const eng::CloneMap& map) {
  map(label_);
  map(rt_);
  map(parentRt_);
}

}  // namespace game
