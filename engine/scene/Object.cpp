#include "engine/scene/Object.h"

#include <vector>

namespace eng {

// One table for the process: all game logic runs on one thread.
struct SlotTable {
  using Slot = Object::Slot;
  std::vector<Slot> slots{Slot{}};  // index 0 stays null
  std::vector<uint32_t> freeList;

  // Objects outliving the table (destroyed at exit) resolve to nothing.
  ~SlotTable() {
    Object::slots_ = nullptr;
    Object::slotCount_ = 0;
  }

  ObjectId Acquire(Object* object) {
    uint32_t index;
    if (!freeList.empty()) {
      index = freeList.back();
      freeList.pop_back();
    } else {
      index = static_cast<uint32_t>(slots.size());
      slots.push_back({});
      Object::slots_ = slots.data();
      Object::slotCount_ = static_cast<uint32_t>(slots.size());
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

namespace {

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

}  // namespace eng
