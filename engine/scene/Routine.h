#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace eng {

class RoutineScheduler;

// Identity of a started routine; stale ids are ignored.
struct RoutineId {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool operator==(const RoutineId&) const = default;
};

// A stepped routine: a C++20 coroutine that does nothing until it is started on a component.
// Starting runs its first step at once; `co_await NextFrame{}` or `co_await WaitSeconds{s}` hands
// control back. Move-only: dropping an unstarted routine simply discards it.
class Routine {
 public:
  struct promise_type {
    RoutineScheduler* scheduler = nullptr;
    long long resumeFrame = 0;  // earliest frame to run in again
    float resumeTime = 0.0f;    // game time that must have been reached
    const char* name = "routine";

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    // Game logic reports no errors by exception; one escaping a routine is a programming error.
    void unhandled_exception() noexcept { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  // A debug name, shown in diagnostics. Must outlive the routine (use a literal).
  Routine&& Named(const char* name) && {
    if (handle_) handle_.promise().name = name;
    return std::move(*this);
  }
  bool IsValid() const { return static_cast<bool>(handle_); }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

// Suspends until the next frame's routine phase.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Suspends until `seconds` of game time have passed (frozen while the time scale is 0).
// Resumes no earlier than the next frame, even for zero seconds.
struct WaitSeconds {
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace eng
