#pragma once
#include <optional>
#include <vector>

#include "app/Script.h"
#include "engine/input/PadBinding.h"
#include "engine/scene/Engine.h"

namespace app {

// Feeds scripted events into the engine's input at the start of their frames.
// A press (tap, click), key or controller button goes down in its frame and up in the next.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(std::vector<ScriptEvent> events) : events_(std::move(events)) {}

  // Applies the events of `frame`; call after Input::BeginFrame and before Engine::Frame.
  void Apply(eng::Engine& engine, int64_t frame);
  // A quit event was applied.
  bool quitRequested() const { return quit_; }
  bool HasQuitEvent() const;

 private:
  struct Release {
    bool pointer = false;
    eng::Vec2 position{0.0f};
    bool key = false;
    eng::Key whichKey = eng::Key::Space;
    std::optional<eng::PadButton> pad;
  };
  std::vector<ScriptEvent> events_;
  size_t next_ = 0;
  std::vector<Release> releases_;  // due in the next frame
  bool quit_ = false;
};

// Screen centre in pixels, the default place of presses.
eng::Vec2 ScreenCentre(eng::Engine& engine);
// Centre of a user-interface object's rectangle in screen pixels; false when no active object has that path.
bool UiObjectCentre(eng::Engine& engine, const std::string& path, eng::Vec2& centre);

}  // namespace app
