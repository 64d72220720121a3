#pragma once

namespace eng {

// A backend that takes part in the frame (physics, audio, user interface, drawing).
// The engine calls these hooks at fixed points of its frame order; each defaults to nothing.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // Once per physics step of `dt` game seconds (frame step 3).
  virtual void FixedStep(float dt) { (void)dt; }
  // After the first-frame steps, before the per-frame steps: the place for input dispatch.
  virtual void BeforeUpdate() {}
  // After deferred destruction (frame step 8).
  virtual void EndOfFrame() {}
  // Frame step 9: draw and present.
  virtual void Render() {}
};

}  // namespace eng
