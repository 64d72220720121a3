#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace eng {

class Scene;

// A scene object: name, own active flag, layer, components and a transform with ordered children.
// Scene objects are made and destroyed only through their Scene.
class GameObject : public Object {
 public:
  GameObject(Scene& scene, std::string name, bool isTemplate);
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  Scene& scene() const { return *scene_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  // Active itself and every parent active; templates never are.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Physics layer number, 0 to 31.
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer); }
  // Kept out of listings, dumps and saved scenes.
  bool hideAndDontSave() const { return hideAndDontSave_; }
  void setHideAndDontSave(bool hide) { hideAndDontSave_ = hide; }
  // A template is kept out of the live scene: it never runs steps and is only cloned.
  bool isTemplate() const { return isTemplate_; }
  // True once Destroy was called on it (it goes at the end of the frame).
  bool destroyPending() const { return destroyPending_; }

  // Adds a component; its creation step runs at once when the object is live and active.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  // The first component of type T (or derived from it), or nullptr.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = ComponentAs<T>(c.get())) return t;
    return nullptr;
  }
  // The first T on this object or, depth first, on its descendants.
  template <class T>
  T* GetComponentInChildren() const {
    if (T* own = GetComponent<T>()) return own;
    for (Transform* child : transform_.children())
      if (T* found = child->gameObject().GetComponentInChildren<T>()) return found;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Changes whenever a component is added or removed: a look-up remembered with it stays good while
  // this is the same.
  uint32_t componentsVersion() const { return componentsVersion_; }

  // "Parent/Child" path from the top-level object.
  std::string Path() const;

 private:
  friend class Scene;
  friend class Transform;
  void Attach(std::unique_ptr<Component> component);
  void RefreshActiveInHierarchy();

  Scene* scene_;
  size_t sceneSlot_ = 0;  // index in the scene's object list
  std::string name_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  uint32_t componentsVersion_ = 0;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool hideAndDontSave_ = false;
  bool isTemplate_ = false;
  bool destroyPending_ = false;
  bool retired_ = false;  // being destroyed or gone; only its memory is left
};

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }

}  // namespace eng
