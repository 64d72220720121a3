#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

// Hands work from any thread to the main thread. Platform services post their answers here; the
// engine delivers them between frames, so game code never sees an answer from another thread.
class MainThreadQueue {
 public:
  // Safe from any thread, also while Deliver() runs.
  void Post(std::function<void()> task);
  // Main thread only: runs the tasks posted so far, oldest first. Tasks they post wait for the
  // next call. Returns how many ran.
  int Deliver();
  // Tasks waiting; any thread.
  size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> tasks_;
  // Whether tasks_ may hold any: most frames deliver nothing, and need not take the lock to see it.
  std::atomic<bool> posted_{false};
};

}  // namespace eng
