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
  // Destroyed now, with children and components: destroy steps run and handles read null before this
  // returns. The memory is freed once no step is running, so a step may destroy its own object.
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
        if (auto* t = ComponentAs<T>(c)) out.push_back(t);
    return out;
  }
  // First such component, or nullptr.
  template <class T>
  T* FindFirst() const {
    return FindFirstWhere<T>([](const T&) { return true; });
  }
  // First such component for which `accept` holds, or nullptr. Allocates nothing (per-frame use).
  template <class T, class Predicate>
  T* FindFirstWhere(Predicate accept) const {
    for (Component* c : behaviours_)
      if (c && c->owner_->activeInHierarchy())
        if (auto* t = ComponentAs<T>(c))
          if (accept(*t)) return t;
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
  friend class Component;
  friend class Engine;
  friend class GameObject;

  // Held while the scene calls out to game code or backends. Memory of objects destroyed meanwhile is
  // kept until no call-out is running, so code still on the stack never touches freed memory.
  class Callout {
   public:
    explicit Callout(Scene& scene) : scene_(scene) { ++scene_.calloutDepth_; }
    ~Callout() { --scene_.calloutDepth_; }
    Callout(const Callout&) = delete;
    Callout& operator=(const Callout&) = delete;

   private:
    Scene& scene_;
  };

  void Register(Component& component);
  void Awaken(Component& component);
  void SetLive(Component& component, bool live);
  void OnActiveChanged(GameObject& object);
  GameObject* AddObject(std::string name, bool isTemplate);
  GameObject* CloneImpl(const GameObject& original, GameObject* parent, const Vec3* position, const Vec3* eulerDegrees);
  GameObject* CloneRecursive(const GameObject& original, GameObject* parent, CloneMap& map,
                             std::vector<GameObject*>& made);
  // Runs the destroy steps of a component and ends its routines; it stays in memory.
  void Retire(Component& component);
  void DestroyNow(GameObject& object);
  // Takes a destroyed object out of the scene: handles read null, the memory waits in the burial list.
  void Bury(GameObject& object);
  void FreeBuried();
  void CompactBehaviours();
  void CompactObjects();
  void RefreshLiveSlots();
  // The lists of live slots are out of date from `from` on.
  void MarkLiveSlotsStale(size_t from);
  void FreeSlot(size_t slot);
  template <class Step>
  void ForEachLive(const std::vector<size_t>& slots, const Step& step);

  Engine* engine_;
  RoutineScheduler routines_;
  std::vector<std::unique_ptr<GameObject>> objects_;  // live and template, creation order; null where destroyed
  std::vector<Component*> behaviours_;                // creation order; null where destroyed
  std::vector<size_t> liveSlots_;                     // slots of behaviours_ that were live when last listed
  std::vector<size_t> updateSlots_;                   // those of them with an Update of their own
  std::vector<size_t> lateUpdateSlots_;               // and with a LateUpdate
  bool startsPending_ = false;                        // a component may be live and not started
  bool liveSlotsStale_ = true;                        // a component went live, or slots moved, since then
  static constexpr size_t kNoSlot = static_cast<size_t>(-1);
  size_t liveSlotsFrom_ = 0;               // while stale: the first slot that went live or moved
  mutable size_t objectCount_ = 0;         // ObjectCount, until an object comes, goes or stops
  mutable bool objectCountKnown_ = false;  // being a template
  std::vector<ObjectId> pendingAwake_;     // components waiting for EndLoad
  std::vector<ObjectId> destroyQueue_;     // objects, by id: they may go sooner
  std::vector<ObjectId> componentDestroyQueue_;
  std::vector<ObjectId> flushing_;  // the batch FlushDestroyed is working on
  std::vector<std::unique_ptr<GameObject>> buriedObjects_;
  std::vector<std::unique_ptr<Component>> buriedComponents_;
  int calloutDepth_ = 0;
  bool loading_ = false;
  bool behavioursDirty_ = false;
  size_t firstFreeSlot_ = kNoSlot;  // the first slot of behaviours_ emptied since it was compacted
  size_t objectsDead_ = 0;
  size_t firstDeadObject_ = kNoSlot;  // likewise in objects_
};

}  // namespace eng
