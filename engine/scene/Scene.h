#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/RoutineScheduler.h"

namespace eng {

class Engine;

// Owns every scene object, template and component, and runs their steps in the engine's frame order.
// Changes made while the scene is walked (creation, destruction) are applied so the walk stays sound.
class Scene {
 public:
  explicit Scene(Engine& engine);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return *engine_; }

  // A new empty live object, active, at the origin, optionally under a parent.
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // A template: never live, never found by look-up, only cloned. Its components do not run.
  GameObject* CreateTemplate(std::string name, GameObject* parent = nullptr);

  // While loading, creation steps wait; EndLoad runs them in the order the components were added.
  void BeginLoad();
  void EndLoad();
  bool loading() const { return loading_; }

  // Clones an object (template or live) with children and components. Creation steps of the copy
  // run before this returns. The copy keeps the original's local transform unless placed here.
  GameObject* Clone(const GameObject& original, GameObject* parent = nullptr);
  GameObject* Clone(const GameObject& original, const Vec3& position, const Vec3& eulerDegrees,
                    GameObject* parent = nullptr);

  // Destroyed at the end of this frame.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  // Destroyed now, with children and components.
  void DestroyImmediate(GameObject* object);
  void DestroyImmediate(Component* component);

  // The active object with this name, or with this "Parent/Child" path from a top-level object.
  GameObject* Find(std::string_view nameOrPath) const;
  // Components of type T on active objects, in creation order.
  template <class T>
  std::vector<T*> FindAll() const {
    std::vector<T*> out;
    for (Component* c : behaviours_)
      if (c && c->owner_->activeInHierarchy())
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }
  // First such component, or nullptr.
  template <class T>
  T* FindFirst() const {
    for (Component* c : behaviours_)
      if (c && c->owner_->activeInHierarchy())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  // Top-level live objects in creation order.
  std::vector<GameObject*> Roots() const;
  // Live components (template ones excluded), in creation order, for dumps.
  std::vector<const Component*> LiveComponents() const;
  size_t ObjectCount() const;

  RoutineScheduler& routines() { return routines_; }

  // Frame phases, called by the engine in order.
  void RunStarts();
  void RunUpdates();
  void RunLateUpdates();
  void FlushDestroyed();

 private:
  friend class GameObject;
  friend class Component;
  void Register(Component& component);
  void Awaken(Component& component);
  void SetLive(Component& component, bool live);
  void WakeHierarchy(GameObject& object);
  void OnActiveChanged(GameObject& object);
  GameObject* CloneImpl(const GameObject& original, GameObject* parent, const Vec3* position,
                        const Vec3* eulerDegrees);
  GameObject* CloneRecursive(const GameObject& original, GameObject* parent, CloneMap& map,
                             std::vector<GameObject*>& made);
  void DestroyNow(GameObject& object);
  void CompactBehaviours();

  Engine* engine_;
  RoutineScheduler routines_;
  std::vector<std::unique_ptr<GameObject>> objects_;  // live and template, creation order
  std::vector<Component*> behaviours_;                // creation order; null where destroyed
  std::vector<Component*> pendingAwake_;              // while loading
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<GameObject*> scratchObjects_;
  bool loading_ = false;
  bool behavioursDirty_ = false;
  size_t objectsDead_ = 0;
};

}  // namespace eng
