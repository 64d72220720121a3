#include "engine/scene/GameObject.h"

#include "engine/scene/Scene.h"

namespace eng {

GameObject::GameObject(Scene& scene, std::string name, bool isTemplate)
    : scene_(&scene),
      name_(std::move(name)),
      transform_(*this),
      activeInHierarchy_(!isTemplate),
      isTemplate_(isTemplate) {
  // Most objects carry two to four components: room for them in one allocation, not three.
  components_.reserve(4);
}

GameObject::~GameObject() {
  // Components go first: their destructors may still look at the object.
  components_.clear();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
  const Transform* parent = transform_.parent();
  const bool parentActive = parent ? parent->gameObject().activeInHierarchy_ : true;
  const bool now = !isTemplate_ && activeSelf_ && parentActive;
  if (now == activeInHierarchy_) return;  // children depend only on this value
  activeInHierarchy_ = now;
  scene_->OnActiveChanged(*this);
  // Index loop: the steps just run may add or remove children.
  for (size_t i = 0; i < transform_.children().size(); ++i)
    transform_.children()[i]->gameObject().RefreshActiveInHierarchy();
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  component->owner_ = this;
  Component& c = *component;
  components_.push_back(std::move(component));
  ++componentsVersion_;
  scene_->Register(c);
  // A component added to an object that is being destroyed never wakes; it goes with the object.
  if (!isTemplate_ && !retired_ && !scene_->loading() && activeInHierarchy_) scene_->Awaken(c);
}

std::string GameObject::Path() const {
  std::string path = name_;
  for (const Transform* p = transform_.parent(); p; p = p->parent()) path = p->gameObject().name() + "/" + path;
  return path;
}

}  // namespace eng
