#pragma once
#include <unordered_map>

#include "engine/scene/Handle.h"

namespace eng {

// Original-to-copy table of one clone call. Components remap their references through it:
// a reference into the cloned hierarchy is pointed at the copy, any other stays as it was.
class CloneMap {
 public:
  void Add(const Object& original, Object& copy) { map_[original.Id().index] = {original.Id(), &copy}; }

  template <class T>
  void operator()(Ref<T>& ref) const {
    const auto it = map_.find(ref.Id().index);
    if (it != map_.end() && it->second.original == ref.Id()) ref = Ref<T>(dynamic_cast<T*>(it->second.copy));
  }

 private:
  struct Pair {
    ObjectId original;
    Object* copy;
  };
  std::unordered_map<uint32_t, Pair> map_;
};

}  // namespace eng
