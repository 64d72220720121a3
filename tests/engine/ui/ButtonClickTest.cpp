// [UI][Button] A click is a press and a release on the same interactable button.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "tests/engine/ui/UiFixture.h"

namespace eng::test {
namespace {

// Drives a single button through simulated pointer frames and counts how often its callback runs.
// The fixture builds the button and runs one frame before any test asks for a position. Its
// pointer helpers each run a whole frame, so a press, a hold and a release span three. The tests
// then vary where the pointer goes, what lies above the button, and what the callback does.
struct ClickFixture {
  UiFixture f;
  RectTransform* rect = nullptr;
  Button* button = nullptr;
  int clicks = 0;

  ClickFixture() {
    rect = f.AddRect("Play", nullptr, {0.5f, 0.5f}, {300.0f, 200.0f}, {0.0f, 0.0f});
    rect->gameObject().AddComponent<Image>();
    button = rect->gameObject().AddComponent<Button>();
    // The callback holds the fixture's own address, so a fixture has to stay where it was
    // constructed.
    button->onClick = [this] { ++clicks; };
    f.Frame();
  }
  Vec2 Centre() { return f.ui->ScreenCenterOf(rect->gameObject()); }
  void Down(Vec2 p) {
    f.Frame([&](Input& in) { in.PointerDown(p); });
  }
  void Up(Vec2 p) {
    f.Frame([&](Input& in) { in.PointerUp(p); });
  }
  void Hold(Vec2 p) {
    f.Frame([&](Input& in) { in.PointerMove(p); });
  }
};

// The three offsets are each measured from the centre, not from the previous position. "near_edge"
// therefore repeats {70, 45} to keep the pointer still, 5 px inside the half size of 75 by 50.
struct PressCase {
  // Becomes the suffix of the test's name, so it must be unique and use only letters, digits and
  // underscores.
  const char* name;
  Vec2 downOffset;  // from the button's centre, screen pixels
  Vec2 moveOffset;  // where the pointer is held for a frame in between
  Vec2 upOffset;
  bool interactable;
  bool active;
  int expectedClicks;
};

class PressAndRelease : public ::testing::TestWithParam<PressCase> {};

TEST_P(PressAndRelease, ClicksOnlyForAPressAndReleaseOnTheButton) {
  const PressCase& c = GetParam();
  ClickFixture t;
  t.button->interactable = c.interactable;
  t.rect->gameObject().SetActive(c.active);
  const Vec2 centre = t.Centre();
  t.Down(centre + c.downOffset);
  // "dragged_then_back" depends on this frame: the release is back on the press point, so only the
  // 40 px seen here can cancel the click.
  t.Hold(centre + c.moveOffset);
  t.Up(centre + c.upOffset);
  // One more frame without input, so that a late second click or a button stuck down would show.
  t.f.Frame();
  EXPECT_EQ(t.clicks, c.expectedClicks);
  EXPECT_FALSE(t.button->pressed);
  EXPECT_FALSE(t.f.ui->IsPressingButton());
}

// The button is 300x200 canvas units, 150x100 screen pixels on 540x960; the drag threshold is 10 px.
INSTANTIATE_TEST_SUITE_P(
    Cases, PressAndRelease,
    ::testing::Values(PressCase{"inside", {0, 0}, {0, 0}, {0, 0}, true, true, 1},
                      PressCase{"inside_small_wobble", {0, 0}, {4, 3}, {-3, 2}, true, true, 1},
                      PressCase{"near_edge", {70, 45}, {70, 45}, {70, 45}, true, true, 1},
                      PressCase{"press_outside_release_inside", {0, 300}, {0, 0}, {0, 0}, true, true, 0},
                      PressCase{"press_inside_release_outside", {0, 0}, {0, 0}, {0, 300}, true, true, 0},
                      PressCase{"dragged_then_back", {0, 0}, {40, 0}, {0, 0}, true, true, 0},
                      PressCase{"not_interactable", {0, 0}, {0, 0}, {0, 0}, false, true, 0},
                      PressCase{"inactive", {0, 0}, {0, 0}, {0, 0}, true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ButtonClick, PressedStateAndRepeatedTaps) {
  ClickFixture t;
  const Vec2 centre = t.Centre();
  t.Down(centre);
  EXPECT_TRUE(t.button->pressed);
  EXPECT_TRUE(t.f.ui->IsPressingButton());
  EXPECT_EQ(t.clicks, 0);  // nothing until the release
  t.Up(centre);
  EXPECT_EQ(t.clicks, 1);
  t.f.Frame();
  t.f.Frame();
  EXPECT_EQ(t.clicks, 1);     // fires once
  t.f.Frame([&](Input& in) {  // down and up inside one frame still clicks
    in.PointerDown(centre);
    in.PointerUp(centre);
  });
  EXPECT_EQ(t.clicks, 2);
}

TEST(ButtonClick, DragThresholdComesFromTheEventSystem) {
  ClickFixture t;
  // Created after the fixture's first frame, so the threshold has to be picked up later than that.
  GameObject* events = t.f.engine.scene().CreateObject("EventSystem");
  events->AddComponent<EventSystem>()->pixelDragThreshold = 60;
  const Vec2 centre = t.Centre();
  t.Down(centre);
  t.Hold(centre + Vec2(40.0f, 0.0f));  // beyond the default, within this threshold
  t.Up(centre);
  EXPECT_EQ(t.clicks, 1);
}

// Both buttons share a centre, and Front is added later, so it lies on top. Neither has an image
// of its own: they are hit by their rectangles.
TEST(ButtonClick, TopmostButtonWinsAndChildGraphicsCountForTheirButton) {
  UiFixture f;
  int back = 0, front = 0;
  RectTransform* backRect = f.AddRect("Back", nullptr, {0.5f, 0.5f}, {400.0f, 400.0f}, {0.0f, 0.0f});
  backRect->gameObject().AddComponent<Button>()->onClick = [&] { ++back; };
  RectTransform* frontRect = f.AddRect("Front", nullptr, {0.5f, 0.5f}, {200.0f, 200.0f}, {0.0f, 0.0f});
  frontRect->gameObject().AddComponent<Button>()->onClick = [&] { ++front; };
  // An icon on the front button reaching past its rectangle.
  RectTransform* icon = f.AddRect("Icon", &frontRect->gameObject(), {0.5f, 0.5f}, {360.0f, 50.0f}, {0.0f, 0.0f});
  auto* iconImage = icon->gameObject().AddComponent<Image>();
  f.Frame();

  const Vec2 centre = f.ui->ScreenCenterOf(frontRect->gameObject());
  const auto tap = [&](Vec2 p) {
    f.Frame([&](Input& in) { in.PointerDown(p); });
    f.Frame([&](Input& in) { in.PointerUp(p); });
  };
  tap(centre);
  EXPECT_EQ(front, 1);
  EXPECT_EQ(back, 0);
  // At half a pixel per unit, Front reaches 50 px from the centre, the icon 90 and Back 100. A tap
  // at 80 px hits Front only through its icon, and falls to Back once the icon stops taking
  // raycasts.
  const Vec2 onIconOnly = centre + Vec2(80.0f, 0.0f);  // 160 canvas units right: outside Front's 100
  tap(onIconOnly);
  EXPECT_EQ(front, 2);
  iconImage->raycastTarget = false;
  tap(onIconOnly);
  EXPECT_EQ(back, 1);
  EXPECT_EQ(front, 2);
  frontRect->gameObject().GetComponent<Button>()->setEnabled(false);
  tap(centre);
  EXPECT_EQ(back, 2);
}

TEST(ButtonClick, BlockingImagesSwallowPressesOnlyWhenAskedTo) {
  ClickFixture t;
  RectTransform* veil = t.f.AddRect("Veil", nullptr, {0.5f, 0.5f}, {1080.0f, 1920.0f}, {0.0f, 0.0f});
  veil->gameObject().AddComponent<Image>()->color = {0.0f, 0.0f, 0.0f, 0.5f};
  t.f.Frame();
  const Vec2 centre = t.Centre();
  // Checked before the flag changes, to show that the full-screen image on top does not block by
  // itself.
  EXPECT_EQ(t.f.ui->ButtonAt(centre), t.button);
  t.f.ui->imagesBlockPresses = true;
  EXPECT_EQ(t.f.ui->ButtonAt(centre), nullptr);
  t.Down(centre);
  t.Up(centre);
  EXPECT_EQ(t.clicks, 0);
}

TEST(ButtonClick, ButtonDestroyedByItsOwnClickIsSafe) {
  ClickFixture t;
  // Taken up front because the rect and button pointers dangle after the click; only the counter
  // and the scene are used from then on.
  GameObject* object = &t.rect->gameObject();
  t.button->onClick = [&] {
    ++t.clicks;
    t.f.engine.scene().DestroyImmediate(object);
  };
  const Vec2 centre = t.Centre();
  t.Down(centre);
  t.Up(centre);
  t.f.Frame();
  EXPECT_EQ(t.clicks, 1);
  EXPECT_EQ(t.f.engine.scene().Find("Canvas/Play"), nullptr);
}

}  // namespace
}  // namespace eng::test
