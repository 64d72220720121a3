#include "engine/scene/Object.h"

#include <vector>

namespace eng {
namespace {

struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};

// One table for the process: all game logic runs on one thread.
struct SlotTable {
  std::vector<Slot> slots{Slot{}};  // index 0 stays null
  std::vector<uint32_t> freeList;

  ObjectId Acquire(Object* object) {
    uint32_t index;
    if (!freeList.empty()) {
      index = freeList.back();
      freeList.pop_back();
    } else {
      index = static_cast<uint32_t>(slots.size());
      slots.push_back({});
    }
    slots[index].object = object;
    return {index, slots[index].generation};
  }

  void Release(ObjectId id) {
    Slot& slot = slots[id.index];
    slot.object = nullptr;
    ++slot.generation;
    freeList.push_back(id.index);
  }
};

SlotTable& Table() {
  static SlotTable table;
  return table;
}

}  // namespace

Object::Object() : id_(Table().Acquire(this)) {}
Object::Object(const Object&) : id_(Table().Acquire(this)) {}
Object::~Object() { ReleaseId(); }

void Object::ReleaseId() {
  if (Resolve(id_) == this) Table().Release(id_);
}

Object* Object::Resolve(ObjectId id) {
  if (id.index == 0) return nullptr;
  const auto& slots = Table().slots;
  if (id.index >= slots.size()) return nullptr;
  const Slot& slot = slots[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}

}  // namespace eng
