#include "app/ReplayViewer.h"

#include "app/WindowHost.h"
#include "content/scene/UiKit.h"
#include "engine/ui/Text.h"

namespace app {
namespace {

SessionOptions ViewerOptions(const Replay& replay) {
  SessionOptions so = ReplaySessionOptions(replay);
  so.record = false;
  so.echoLog = false;
  return so;
}

}  // namespace

ReplayViewer::ReplayViewer(Replay replay, WindowHost& window)
    : replay_(std::move(replay)),
      window_(window),
      session_(std::make_unique<GameSession>(ViewerOptions(replay_))),
      player_(replay_) {
  eng::Engine& engine = session_->engine();
  window_.Attach(engine);
  // The mark sits over the view, outside the game's own objects.
  if (eng::GameObject* canvas = engine.scene().Find("Canvas")) {
    eng::GameObject* mark = content::ui::Rect(engine.scene(), "ReplayMark", canvas, content::ui::kTopLeft,
                                              {190.0f, -60.0f}, {320.0f, 80.0f});
    content::ui::AddText(*mark, "REPLAY", 56.0f, eng::Color(1.0f, 0.25f, 0.2f, 1.0f));
  }
}

ReplayViewer::~ReplayViewer() = default;

bool ReplayViewer::Step() {
  eng::Engine& engine = session_->engine();
  eng::Input& input = engine.input();
  // The window's events land in the engine's input and device: read them for leaving, then put
  // back what the replay's game saw.
  const eng::Input replayInput = input;
  const ReplayDevice replayDevice = ReplayDevice::Of(engine.device());
  input.BeginFrame();
  window_.PumpEvents(engine);
  const bool leave = input.GetKeyDown(eng::Key::Escape) || input.GetPadDown(eng::PadButton::Back) ||
                     input.GetPadDown(eng::PadButton::B);
  closeRequested_ = engine.quitRequested();
  input = replayInput;
  replayDevice.ApplyTo(engine.device());
  if (leave || closeRequested_) return false;

  input.BeginFrame();
  if (!player_.Done(frame_)) {
    const float dt = player_.Apply(engine, frame_);
    engine.Frame(dt);
    rounds_.Update();
    if (player_.Done(++frame_)) endedAt_ = std::chrono::steady_clock::now();
    return true;
  }
  engine.Frame(0.0f);  // the last frame stays, still
  return std::chrono::steady_clock::now() - endedAt_ < std::chrono::duration<double>(kHoldSeconds);
}

}  // namespace app
