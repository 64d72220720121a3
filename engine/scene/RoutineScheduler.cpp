#include "engine/scene/RoutineScheduler.h"

#include <algorithm>

#include "engine/scene/Time.h"

namespace eng {

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.resumeFrame = p.scheduler->frame() + 1;
  p.resumeTime = -1.0e30f;
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.resumeFrame = p.scheduler->frame() + 1;
  p.resumeTime = p.scheduler->time() + seconds;
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& e : entries_)
    if (e.handle) e.handle.destroy();
}

long long RoutineScheduler::frame() const { return time_.frameCount(); }
float RoutineScheduler::time() const { return time_.time(); }

RoutineId RoutineScheduler::Start(ObjectId owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  h.promise().scheduler = this;
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(entries_.size());
    entries_.push_back({});
  }
  Entry& e = entries_[index];
  e.handle = h;
  e.owner = owner;
  e.running = false;
  e.stopped = false;
  order_.push_back(index);
  ++live_;
  const RoutineId id{index + 1, e.generation};
  Step(index);
  return id;
}

void RoutineScheduler::Step(size_t index) {
  entries_[index].running = true;
  Routine::Handle h = entries_[index].handle;
  h.resume();
  // entries_ may have grown while the routine ran; index the vector again.
  Entry& e = entries_[index];
  e.running = false;
  if (e.stopped || h.done() || !Object::Resolve(e.owner)) Finish(index);
}

void RoutineScheduler::Finish(size_t index) {
  Entry& e = entries_[index];
  if (!e.handle) return;
  if (e.running) {  // stopped from inside itself: finish after it suspends
    e.stopped = true;
    return;
  }
  e.handle.destroy();
  e.handle = {};
  e.owner = {};
  ++e.generation;
  released_.push_back(static_cast<uint32_t>(index));  // reused only after the next compaction
  --live_;
  orderDirty_ = true;
}

void RoutineScheduler::Stop(RoutineId id) {
  if (id.index == 0 || id.index > entries_.size()) return;
  const size_t index = id.index - 1;
  if (entries_[index].generation != id.generation) return;
  Finish(index);
}

void RoutineScheduler::StopAllOf(ObjectId owner) {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].handle && entries_[i].owner == owner) Finish(i);
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
  if (id.index == 0 || id.index > entries_.size()) return false;
  const Entry& e = entries_[id.index - 1];
  return e.generation == id.generation && e.handle && !e.stopped;
}

void RoutineScheduler::ResumeDue() {
  const long long frame = time_.frameCount();
  const float now = time_.time();
  // Routines started during this pass are appended and wait for a later frame anyway.
  const size_t count = order_.size();
  for (size_t i = 0; i < count; ++i) {
    const uint32_t index = order_[i];
    Entry& e = entries_[index];
    if (!e.handle || e.stopped) continue;
    if (!Object::Resolve(e.owner)) {
      Finish(index);
      continue;
    }
    const auto& p = e.handle.promise();
    if (p.resumeFrame > frame || now < p.resumeTime) continue;
    Step(index);
  }
  if (orderDirty_) {
    // Keep start order and drop the ended ones, in place: an index is reused only after this
    // compaction, so each live index stands in order_ once.
    order_.erase(
        std::remove_if(order_.begin(), order_.end(), [this](uint32_t index) { return !entries_[index].handle; }),
        order_.end());
    free_.insert(free_.end(), released_.begin(), released_.end());
    released_.clear();
    orderDirty_ = false;
  }
}

}  // namespace eng
