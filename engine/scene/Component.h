#pragma once
#include <memory>
#include <type_traits>
#include <typeinfo>

#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

namespace eng {

class CloneMap;
class Engine;
class GameObject;
class Scene;
class Transform;

// A behaviour attached to a scene object. The engine calls the steps in the frame order:
// Awake when created, OnEnable/OnDisable as it becomes live or not, Start before its first
// Update (never in the frame it was created in), Update, LateUpdate, and OnDestroy.
class Component : public Object {
 public:
  Component() = default;
  Component(const Component& other);
  Component& operator=(const Component&) = delete;
  ~Component() override;

  GameObject& gameObject() const { return *owner_; }
  // Defined in GameObject.h: called all the time, and each is one load.
  inline Transform& transform() const;
  inline Scene& scene() const;
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  // Runs the routine's first step now and keeps it going on this component. Ends with the component.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  // Class name without namespace, for dumps and logs.
  const char* TypeName() const;
  // The same address for every object of one concrete class made through Behaviour, another for
  // each other class (see ComponentAs); null for none.
  const void* kind() const { return kind_; }

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // After a clone: point references into the cloned hierarchy at the clone's own objects.
  virtual void Remap(const CloneMap&) {}
  // A copy of this component with its field values, for cloning.
  virtual std::unique_ptr<Component> Duplicate() const = 0;
  // Whether the class has an Update or LateUpdate of its own: the frame walks pass by those without.
  void SetStepsUsed(bool update, bool lateUpdate) {
    usesUpdate_ = update;
    usesLateUpdate_ = lateUpdate;
  }
  void SetKind(const void* kind) { kind_ = kind; }
  // For a component whose Update can do nothing more until it says otherwise: the update walk
  // passes it by meanwhile.
  void SetUpdateUsed(bool used);

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* owner_ = nullptr;
  const void* kind_ = nullptr;
  int sceneIndex_ = -1;      // slot in the scene's behaviour list
  long long bornFrame_ = 0;  // frame in which it was created
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable ran and OnDisable has not
  bool destroyPending_ = false;
  bool retired_ = false;  // its destroy steps ran; only its memory is left
  bool usesUpdate_ = true;
  bool usesLateUpdate_ = true;
};

// A component class may promise that no class derives from it, by `using NoSubclasses = ItsOwnName;`.
// Finding it among components then compares the exact type, far cheaper than a cast through the
// class tree. Deriving from it by Behaviour<Sub, It> is refused when compiling.
template <class T>
concept LeafComponent = requires {
  typename T::NoSubclasses;
}
&&std::is_same_v<typename T::NoSubclasses, T>;

// One object per class, whose address is the class's kind (see Component::kind). Comparing kinds
// is one load and one compare; comparing type_info objects of two classes compares their names.
template <class T>
struct KindOf {
  static constexpr char tag = 0;
};

// `c` (not null) as a T, or nullptr when it is none.
template <class T>
T* ComponentAs(Component* c) {
  if constexpr (LeafComponent<T>) {
    static_assert(std::is_same_v<typename T::MadeAs, T>, "a component class without subclasses is made by Behaviour");
    return c->kind() == &KindOf<T>::tag ? static_cast<T*>(c) : nullptr;
  } else {
    return dynamic_cast<T*>(c);
  }
}

// Names a component class's frame steps, which are protected: a class derived from it may.
template <class T>
struct StepsOf : T {
  using T::LateUpdate;
  using T::Update;
};

// Base for concrete components: gives them cloning by copy construction.
template <class Derived, class Base = Component>
class Behaviour : public Base {
  static_assert(!LeafComponent<Base>, "this component class promises to have no subclasses");

 public:
  using MadeAs = Derived;  // the class whose kind its objects carry

 protected:
  Behaviour() { MarkSteps(); }
  Behaviour(const Behaviour& other) : Base(other) { MarkSteps(); }

  std::unique_ptr<Component> Duplicate() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }

 private:
  // A step the class (or a base between it and Component) does not override is Component's empty one.
  void MarkSteps() {
    this->SetKind(&KindOf<Derived>::tag);  // the most derived class's constructor runs last
    using Steps = StepsOf<Derived>;
    this->SetStepsUsed(!std::is_same_v<decltype(&Steps::Update), void (Component::*)()>,
                       !std::is_same_v<decltype(&Steps::LateUpdate), void (Component::*)()>);
  }
};

}  // namespace eng
