/*
 * Plays a sorted list of script events into the engine's input, one frame a call. Apply first lets
 * go of what the call before it pressed, then moves a cursor over the events of the given frame
 * and queues a release for each press that must end by itself. The cursor never goes back, so
 * frames have to be passed in ascending order.
 */
#include "app/ScriptPlayer.h"

#include "engine/platform/ScreenFit.h"
#include "engine/ui/UiSystem.h"

namespace app {

eng::Vec2 ScreenCentre(eng::Engine& engine) {
  const eng::Device& d = engine.device();
  return {static_cast<float>(d.screenWidth) * 0.5f, static_cast<float>(d.screenHeight) * 0.5f};
}

// `centre` is left as it was when this returns false.
bool UiObjectCentre(eng::Engine& engine, const std::string& path, eng::Vec2& centre) {
  eng::GameObject* object = engine.scene().Find(path);
  auto* ui = engine.system<eng::UiSystem>();
  if (!object || !ui) return false;
  centre = ui->ScreenCenterOf(*object);
  return true;
}

// Looks at the whole list, played events too, so the answer stays the same during the run.
bool ScriptPlayer::HasQuitEvent() const {
  for (const auto& e : events_)
    if (e.action == ScriptAction::Quit) return true;
  return false;
}

void ScriptPlayer::Apply(eng::Engine& engine, int64_t frame) {
  eng::Input& input = engine.input();
  // Releases come before new presses: with taps in frames 5 and 6, frame 6 sees the pointer go up
  // and then down. The other way round, the old release would end the new press.
  for (const Release& r : releases_) {
    if (r.pointer) input.PointerUp(r.position);
    if (r.key) input.ReleaseKey(r.whichKey);
    if (r.pad) eng::ReleasePadButton(input, *r.pad);
  }
  releases_.clear();
  while (next_ < events_.size() && events_[next_].frame < frame) ++next_;  // frames already gone
  for (; next_ < events_.size() && events_[next_].frame == frame; ++next_) {
    const ScriptEvent& e = events_[next_];
    // Script positions are surface pixels, as a window reports them.
    const eng::Vec2 at = e.position ? eng::SurfaceToScreen(engine.device(), *e.position) : ScreenCentre(engine);
    switch (e.action) {
      case ScriptAction::Tap:
        input.PointerDown(at);
        releases_.push_back({true, at, false, eng::Key::Space, std::nullopt});
        break;
      case ScriptAction::Down: input.PointerDown(at); break;
      case ScriptAction::Up: input.PointerUp(at); break;
      case ScriptAction::Move: input.PointerMove(at); break;
      // ParseScript lets four key names through, so what is left after the first three is "p".
      case ScriptAction::Key: {
        const eng::Key key = e.argument == "space"    ? eng::Key::Space
                             : e.argument == "enter"  ? eng::Key::Enter
                             : e.argument == "escape" ? eng::Key::Escape
                                                      : eng::Key::P;
        input.PressKey(key);
        releases_.push_back({false, {}, true, key, std::nullopt});
        break;
      }
      // The path is looked up when the frame comes, so it can name an object made during the run.
      // If none is found, the event is logged and dropped and the script goes on.
      case ScriptAction::Click: {
        eng::Vec2 centre;
        if (!UiObjectCentre(engine, e.argument, centre)) {
          engine.log().Warning("script:" + std::to_string(e.line) + ": click: no active object at '" + e.argument +
                               "'");
          break;
        }
        input.PointerDown(centre);
        releases_.push_back({true, centre, false, eng::Key::Space, std::nullopt});
        break;
      }
      case ScriptAction::Pad: {
        const eng::PadButton button = eng::PadButtonNamed(e.argument).value_or(eng::PadButton::A);
        eng::PressPadButton(input, button);
        releases_.push_back({false, {}, false, eng::Key::Space, button});
        break;
      }
      // Only sets the flag; later events of the same frame are still applied.
      case ScriptAction::Quit: quit_ = true; break;
    }
  }
}

}  // namespace app
