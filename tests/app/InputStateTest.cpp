#include <gtest/gtest.h>

#include <functional>

#include "app/InputState.h"

namespace {

using Call = std::function<void(eng::Input&)>;

// Every short sequence of calls a host may make in one frame, from held and from released:
// the calls rebuilt from the frame's flags leave an input showing the very same.
TEST(InputStateTest, TheCallsRebuiltFromTheFlagsShowTheSameInput) {
  const eng::Vec2 a{10.0f, 20.0f}, b{-0.0f, 7.5f};
  const std::vector<Call> calls = {
      [](eng::Input& in) { in.PressKey(eng::Key::Space); },
      [](eng::Input& in) { in.ReleaseKey(eng::Key::Space); },
      [](eng::Input& in) { in.PressPad(eng::PadButton::B); },
      [](eng::Input& in) { in.ReleasePad(eng::PadButton::B); },
      [a](eng::Input& in) { in.PointerDown(a); },
      [b](eng::Input& in) { in.PointerUp(b); },
      [b](eng::Input& in) { in.PointerMove(b); },
  };
  const std::vector<Call> starts = {
      [](eng::Input&) {},
      [a](eng::Input& in) {
        in.PressKey(eng::Key::Space);
        in.PressPad(eng::PadButton::B);
        in.PointerDown(a);
      },
  };
  int checked = 0;
  for (const Call& start : starts) {
    const size_t n = calls.size();
    for (size_t seq = 0; seq < n * n * n + n * n + n + 1; ++seq) {
      std::vector<size_t> picks;
      for (size_t s = seq; s > 0; s /= (n + 1))
        if (s % (n + 1) != 0) picks.push_back(s % (n + 1) - 1);
      eng::Input live, rebuilt;
      start(live);
      start(rebuilt);
      const app::InputState before = app::InputState::Of(live);
      // A test's helper may release before the frame begins (GameSession::PressSpace does).
      if (seq % 2 == 1 && !picks.empty() && (picks[0] == 1 || picks[0] == 3 || picks[0] == 5)) calls[picks[0]](live);
      live.BeginFrame();
      for (size_t p : picks) calls[p](live);
      const app::InputState after = app::InputState::Of(live);
      rebuilt.BeginFrame();
      app::ApplyInputEvents(rebuilt, app::InputState::Changes(before, after, 0));
      EXPECT_TRUE(app::InputState::Of(rebuilt) == after) << "sequence " << seq;
      ++checked;
    }
  }
  EXPECT_GT(checked, 600);
}

TEST(InputStateTest, AQuietFrameNeedsNoCalls) {
  eng::Input in;
  in.PressKey(eng::Key::Escape);
  in.PointerDown({3.0f, 4.0f});
  const app::InputState before = app::InputState::Of(in);
  in.BeginFrame();
  EXPECT_TRUE(app::InputState::Changes(before, app::InputState::Of(in), 5).empty());
}

}  // namespace
