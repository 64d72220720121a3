#include "engine/platform/MainThreadQueue.h"

namespace eng {

void MainThreadQueue::Post(std::function<void()> task) {
  if (!task) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  tasks_.push_back(std::move(task));
  posted_.store(true, std::memory_order_release);
}

int MainThreadQueue::Deliver() {
  // A post that finished before this call has set the flag by then.
  if (!posted_.load(std::memory_order_acquire)) return 0;
  std::vector<std::function<void()>> due;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    posted_.store(false, std::memory_order_relaxed);  // under the lock: a post now sets it again after
    if (tasks_.empty()) return 0;
    due.swap(tasks_);
  }
  // Run outside the lock: a task may post again (that waits for the next delivery).
  for (auto& task : due) task();
  return static_cast<int>(due.size());
}

size_t MainThreadQueue::Pending() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return tasks_.size();
}

}  // namespace eng
