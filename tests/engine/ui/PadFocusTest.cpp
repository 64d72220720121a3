// [UI][Pad] A controller presses the focused button; the direction pad moves the focus.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/PadBinding.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "tests/engine/ui/UiFixture.h"

namespace eng::test {
namespace {

// Three buttons in a row (left, middle, right) and one above the middle; the middle is first selected.
struct PadFixture : ::testing::Test {
  UiFixture f;
  std::string clicked;
  Button* left = nullptr;
  Button* middle = nullptr;
  Button* right = nullptr;
  Button* top = nullptr;
  EventSystem* events = nullptr;

  // `at` is the offset of the button's centre from the canvas centre, in canvas units. The handler
  // keeps its own copy of the name and appends it with a trailing space, so `clicked` records the
  // order of clicks as well as their number.
  Button* Add(const std::string& name, Vec2 at) {
    RectTransform* rect = f.AddRect(name, nullptr, {0.5f, 0.5f}, {200.0f, 120.0f}, at);
    rect->gameObject().AddComponent<Image>();
    auto* b = rect->gameObject().AddComponent<Button>();
    b->onClick = [this, name] { clicked += name + " "; };
    return b;
  }
  void SetUp() override {
    events = f.canvasObject->AddComponent<EventSystem>();
    left = Add("left", {-300.0f, 0.0f});
    middle = Add("middle", {0.0f, 0.0f});
    right = Add("right", {300.0f, 0.0f});
    // The top button sits 20 units off the middle one's centre line. Seen from it, the middle is
    // 20 units off sideways, the right one 280 and the left one 320, so Down has one clear nearest
    // answer.
    top = Add("top", {20.0f, 400.0f});
    events->firstSelected = &middle->gameObject();
    f.Frame();
  }
  // A whole tap takes two frames, because the press and the release each have to be seen by a
  // frame of their own. When this returns, the click or the focus move has already happened.
  void Pad(PadButton b) {
    f.Frame([&](Input& in) { PressPadButton(in, b); });
    f.Frame([&](Input& in) { ReleasePadButton(in, b); });
  }
};

TEST_F(PadFixture, AFaceButtonPressedAndReleasedClicksTheFirstSelected) {
  EXPECT_EQ(f.ui->focusedButton(), nullptr);
  EXPECT_FALSE(f.ui->showsFocus());
  f.Frame([](Input& in) { PressPadButton(in, PadButton::A); });
  EXPECT_EQ(clicked, "") << "the click comes with the release, as for a pointer";
  EXPECT_EQ(f.ui->focusedButton(), middle);
  f.Frame([](Input& in) { ReleasePadButton(in, PadButton::A); });
  EXPECT_EQ(clicked, "middle ");
  for (PadButton b : {PadButton::B, PadButton::X, PadButton::Y}) Pad(b);
  EXPECT_EQ(clicked, "middle middle middle middle ");
  Pad(PadButton::Start);  // not a face button
  EXPECT_EQ(clicked, "middle middle middle middle ");
}

TEST_F(PadFixture, TheDirectionPadMovesToTheNearestButtonThatWayAndStopsAtTheEdge) {
  Pad(PadButton::Right);
  EXPECT_EQ(f.ui->focusedButton(), right);
  Pad(PadButton::Right);
  EXPECT_EQ(f.ui->focusedButton(), right) << "nothing further right: the focus stays";
  // The first tap goes from right back to middle, the second from middle to left.
  Pad(PadButton::Left);
  Pad(PadButton::Left);
  EXPECT_EQ(f.ui->focusedButton(), left);
  Pad(PadButton::Up);
  EXPECT_EQ(f.ui->focusedButton(), top);
  Pad(PadButton::Down);
  EXPECT_EQ(f.ui->focusedButton(), middle) << "straight below the top one";
  Pad(PadButton::A);
  EXPECT_EQ(clicked, "middle ");
}

TEST_F(PadFixture, AFocusThatCannotBePressedMovesToOneThatCan) {
  Pad(PadButton::Right);
  ASSERT_EQ(f.ui->focusedButton(), right);
  // The focus is now on a button that is no longer active, so the next press has to find another
  // target before it can click.
  right->gameObject().SetActive(false);
  Pad(PadButton::A);
  EXPECT_EQ(clicked, "middle ") << "back to the first selected";
  // Right is still inactive and middle now refuses presses, which leaves left and top. Left was
  // added before top.
  middle->interactable = false;
  Pad(PadButton::A);
  EXPECT_EQ(clicked, "middle left ") << "without it, the first in draw order";
  // A modal panel over everything leaves nothing to press.
  f.ui->imagesBlockPresses = true;
  // At 4000 units square the panel covers the whole 1080x1920 canvas. It is added last and has an
  // image but no button, so it covers the others and offers nothing to press itself.
  RectTransform* modal = f.AddRect("modal", nullptr, {0.5f, 0.5f}, {4000.0f, 4000.0f}, {0.0f, 0.0f});
  modal->gameObject().AddComponent<Image>();
  Pad(PadButton::A);
  EXPECT_EQ(clicked, "middle left ");
  EXPECT_EQ(f.ui->focusedButton(), nullptr);
}

TEST_F(PadFixture, ThePressMustEndOnTheButtonItBeganOn) {
  f.Frame([](Input& in) { PressPadButton(in, PadButton::A); });
  // A has not been released yet when the focus moves from middle to right, so the release in the
  // next frame finds a different button focused from the one the press began on.
  f.Frame([](Input& in) { PressPadButton(in, PadButton::Right); });
  f.Frame([](Input& in) {
    ReleasePadButton(in, PadButton::A);
    ReleasePadButton(in, PadButton::Right);
  });
  EXPECT_EQ(clicked, "");
  EXPECT_EQ(f.ui->focusedButton(), right);
}

TEST_F(PadFixture, TheFocusFrameShowsWhileTheControllerIsInUse) {
  const auto quadCount = [&] {
    std::vector<OverlayQuad> quads;
    f.ui->CollectOverlay(quads);
    return quads.size();
  };
  // Counted before any controller input, so it holds the buttons' own quads without the focus
  // frame.
  const size_t plain = quadCount();
  Pad(PadButton::Up);
  ASSERT_TRUE(f.ui->showsFocus());
  EXPECT_EQ(quadCount(), plain + 4);
  // The four bars surround the focused button.
  std::vector<OverlayQuad> quads;
  f.ui->CollectOverlay(quads);
  Vec2 lo, hi;
  f.ui->ScreenRectOf(top->gameObject(), lo, hi);
  // This relies on the focus bars coming after the ordinary quads in the list, so those from index
  // `plain` on are the bars. Each of their corners may lie at most 12 pixels outside the button's
  // screen rectangle.
  for (size_t i = plain; i < quads.size(); ++i)
    for (const Vec2& c : quads[i].corners) {
      EXPECT_GE(c.x, lo.x - 12.0f);
      EXPECT_LE(c.x, hi.x + 12.0f);
      EXPECT_GE(c.y, lo.y - 12.0f);
      EXPECT_LE(c.y, hi.y + 12.0f);
    }
  // Touching the pointer hides it again.
  f.Frame([](Input& in) { in.PointerMove({5.0f, 5.0f}); });
  EXPECT_FALSE(f.ui->showsFocus());
  EXPECT_EQ(quadCount(), plain);
}

}  // namespace
}  // namespace eng::test
