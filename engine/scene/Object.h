#pragma once
#include <cstdint>

namespace eng {

// Identity of a live engine object: a slot index plus the slot's generation.
// A destroyed object's slot gets a new generation, so old ids stop resolving. Zero index means null.
struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool operator==(const ObjectId&) const = default;
};

// Base of scene objects and components: gives each one a slot in the process-wide handle table.
// Copying an Object (as cloning does) gives the copy a fresh identity.
class Object {
 public:
  Object();
  Object(const Object&);
  Object& operator=(const Object&) { return *this; }  // identity never moves
  virtual ~Object();

  ObjectId Id() const { return id_; }

  // The live object with this id, or nullptr once it has been destroyed. Inline: every handle
  // read goes through here, many times a frame.
  static Object* Resolve(ObjectId id) {
    if (id.index == 0 || id.index >= slotCount_) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
  }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  friend struct SlotTable;
  // The process-wide table's slots as it last grew (kept by SlotTable in Object.cpp).
  static inline const Slot* slots_ = nullptr;
  static inline uint32_t slotCount_ = 0;

  friend class Scene;
  // Ends the identity now (handles read null) while the memory lives on until the scene frees it.
  void ReleaseId();

  ObjectId id_;
};

}  // namespace eng
