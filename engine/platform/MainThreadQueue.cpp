#include "engine/platform/MainThreadQueue.h"

namespace eng {

void MainThreadQueue::Post(std::function<void()> task) {
  if (!task) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  tasks_.push_back(std::move(task));
}

int MainThreadQueue::Deliver() {
  std::vector<std::function<void()>> due;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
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
