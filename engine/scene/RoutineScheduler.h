#pragma once
#include <vector>

#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

namespace eng {

class Time;

// Keeps the started routines of a scene, each owned by a component, and resumes them once per frame.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the first step at once; returns an id that stays valid until the routine ends.
  RoutineId Start(ObjectId owner, Routine routine);
  void Stop(RoutineId id);
  void StopAllOf(ObjectId owner);
  // Resumes every routine whose wait is over, in the order they were started.
  void ResumeDue();
  bool IsRunning(RoutineId id) const;
  size_t Count() const { return live_; }

  long long frame() const;
  float time() const;

 private:
  struct Entry {
    Routine::Handle handle;
    ObjectId owner;
    uint32_t generation = 1;
    bool running = false;  // inside resume right now
    bool stopped = false;  // to be destroyed once it is not running
  };
  void Step(size_t index);
  void Finish(size_t index);

  const Time& time_;
  std::vector<Entry> entries_;
  std::vector<uint32_t> order_;  // entry indices in start order
  std::vector<uint32_t> free_;
  std::vector<uint32_t> released_;
  size_t live_ = 0;
  bool orderDirty_ = false;
};

}  // namespace eng
