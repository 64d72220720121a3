#pragma once
#include "engine/scene/Object.h"

namespace eng {

// A reference to a scene object or component that reads as missing once its target is destroyed.
// Keep these instead of raw pointers in components; cloning remaps them (see CloneMap).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* target)
      : id_(target ? static_cast<const Object*>(target)->Id() : ObjectId{}) {}  // NOLINT: implicit on purpose

  // The target, or nullptr when unset or destroyed.
  T* Get() const { return static_cast<T*>(Object::Resolve(id_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsValid() const { return Get() != nullptr; }

  ObjectId Id() const { return id_; }
  void Reset() { id_ = {}; }
  bool operator==(const Ref& other) const { return id_ == other.id_; }

 private:
  ObjectId id_;
};

}  // namespace eng
