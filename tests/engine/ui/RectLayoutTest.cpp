// [UI][RectTransform] Canvas scaling, anchors and the anchored-position/localPosition link.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace eng::test {
namespace {

struct ScreenCase {
  int width;
  int height;
};

class AnchoringAtScreenSize : public ::testing::TestWithParam<ScreenCase> {};

// Screen distances are divided by the canvas scale to bring them back to canvas units, so the same
// margins and sizes are expected at each screen size.
TEST_P(AnchoringAtScreenSize, CornerKeepsMarginAndCentreStaysCentred) {
  const ScreenCase screen = GetParam();
  UiFixture f(screen.width, screen.height);
  RectTransform* corner = f.AddRect("Corner", nullptr, {1.0f, 1.0f}, {200.0f, 100.0f}, {-20.0f, -30.0f});
  RectTransform* centre = f.AddRect("Centre", nullptr, {0.5f, 0.5f}, {300.0f, 80.0f}, {0.0f, 0.0f});
  f.Frame();

  const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
  // Log blend of the two ratios at match 0.5 is their geometric mean.
  const float expectedScale = std::sqrt((w / 1080.0f) * (h / 1920.0f));
  const float s = f.canvas->scaleFactor();
  EXPECT_NEAR(s, expectedScale, 1e-4f);
  // The canvas size times the scale must give back the screen. At 1080x2340 the canvas is about
  // 978 by 2120 units, not the reference size.
  EXPECT_NEAR(f.canvas->size().x * s, w, 1e-2f);
  EXPECT_NEAR(f.canvas->size().y * s, h, 1e-2f);

  Vec2 min, max;
  f.ui->ScreenRectOf(corner->gameObject(), min, max);
  // The pivot is the top-right corner too, so the anchored offset of (-20, -30) is exactly the gap
  // between that corner and the screen's edges.
  EXPECT_NEAR((w - max.x) / s, 20.0f, 1e-3f);
  EXPECT_NEAR((h - max.y) / s, 30.0f, 1e-3f);
  EXPECT_NEAR((max.x - min.x) / s, 200.0f, 1e-3f);
  EXPECT_NEAR((max.y - min.y) / s, 100.0f, 1e-3f);

  const Vec2 mid = f.ui->ScreenCenterOf(centre->gameObject());
  EXPECT_NEAR(mid.x, w * 0.5f, 1e-3f);
  EXPECT_NEAR(mid.y, h * 0.5f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Screens, AnchoringAtScreenSize,
                         ::testing::Values(ScreenCase{540, 960}, ScreenCase{1080, 2340}), [](const auto& info) {
                           // Names each case after its size, such as 540x960, where the default
                           // would be a bare index.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(RectLayout, KeepingTheReferenceHeightOnlyChangesScreensWiderThanTheReference) {
  const Vec2 reference{1080.0f, 1920.0f};
  struct Case {
    Vec2 screen;
    float expected;  // with the reference height kept
  };
  // Each expected value is the smaller of the blend and the height ratio. At 1536x2048 the blend
  // would be about 1.232, so the height ratio of 1.067 wins; at 1080x2340 the height ratio is
  // 1.219, so the blend of 1.104 stays.
  const Case cases[] = {
      {{1536.0f, 2048.0f}, 2048.0f / 1920.0f},             // 3:4: the whole height, more width
      {{1920.0f, 1920.0f}, 1.0f},                          // square
      {{1080.0f, 1920.0f}, 1.0f},                          // the reference itself
      {{1080.0f, 2340.0f}, std::sqrt(2340.0f / 1920.0f)},  // taller: the blend as before
      {{540.0f, 960.0f}, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
    const float kept = Canvas::ScaleFor(c.screen, reference, 0.5f, true);
    EXPECT_NEAR(kept, c.expected, 1e-4f);
    EXPECT_GE(c.screen.y / kept, 1920.0f - 0.05f);  // never shorter than the reference
    // The three-argument call gives the plain blend to compare with: keeping the height may lower
    // the scale but must not raise it.
    EXPECT_LE(kept, Canvas::ScaleFor(c.screen, reference, 0.5f) + 1e-6f);
  }
}

TEST(RectLayout, AChildAnchoredToAnEdgeFollowsAParentSizedToItsTextFromTheFirstLayoutOn) {
  UiFixture f(1080, 1920);  // one pixel per canvas unit
  RectTransform* label = f.AddRect("Total", nullptr, {0.5f, 0.5f}, {400.0f, 80.0f}, {0.0f, 0.0f});
  auto* text = label->gameObject().AddComponent<Text>();
  text->setText("0");
  // From the next layout on, the label takes the size of its text instead of the 400x80 given
  // above, so its right edge moves.
  text->fitToText = true;
  // Placed while the label is still 400 wide: 10 units right of its right edge, whatever that becomes.
  GameObject& labelObject = label->gameObject();
  // Built by hand because AddRect gives the pivot the same value as the anchor. Here the anchor is
  // the label's right edge while the pivot is the icon's left edge, which makes the anchored x of
  // 10 the gap between them.
  GameObject* icon = f.engine.scene().CreateObject("Icon", &labelObject);
  auto* iconRect = icon->AddComponent<RectTransform>();
  iconRect->AnchorAt({1.0f, 0.5f});
  iconRect->pivot = {0.0f, 0.5f};
  iconRect->sizeDelta = {20.0f, 20.0f};
  iconRect->setAnchoredPosition({10.0f, 0.0f});
  // The first pass covers the first layout, where the label shrinks from 400 units to one digit.
  // The second covers a later layout that widens it again.
  for (const char* digits : {"0", "123456"}) {
    SCOPED_TRACE(digits);
    text->setText(digits);
    f.Frame();
    Vec2 labelMin, labelMax, iconMin, iconMax;
    f.ui->ScreenRectOf(labelObject, labelMin, labelMax);
    f.ui->ScreenRectOf(*icon, iconMin, iconMax);
    // If the label had kept its 400 units, the icon would sit in the right place without following
    // anything, so the check below would prove nothing.
    ASSERT_LT(labelMax.x - labelMin.x, 399.0f);  // sized to the text
    EXPECT_NEAR(iconMin.x, labelMax.x + 10.0f, 1e-3f);
  }
}

TEST(RectLayout, ScreenChangeKeepsCornerMarginsAndStretchesFill) {
  UiFixture f(540, 960);
  RectTransform* corner = f.AddRect("Corner", nullptr, {1.0f, 1.0f}, {100.0f, 100.0f}, {-10.0f, -40.0f});
  RectTransform* fill = f.AddRect("Fill", nullptr, {0.5f, 0.5f}, {-40.0f, -60.0f}, {0.0f, 0.0f});
  // Spreading the anchors turns the size set above into a difference from the canvas size: -40 and
  // -60 leave 20 units free on the left and right and 30 at the top and bottom. The centre pivot
  // keeps the anchored position at zero.
  fill->anchorMin = {0.0f, 0.0f};
  fill->anchorMax = {1.0f, 1.0f};
  f.Frame();

  // The screen changes between two frames, and the next frame has to pick it up without any call
  // on the rectangles. The scale goes from 0.5 to about 1.104.
  f.engine.device().screenWidth = 1080;
  f.engine.device().screenHeight = 2340;
  f.Frame();

  const float s = f.canvas->scaleFactor();
  Vec2 min, max;
  f.ui->ScreenRectOf(corner->gameObject(), min, max);
  EXPECT_NEAR((1080.0f - max.x) / s, 10.0f, 1e-3f);
  EXPECT_NEAR((2340.0f - max.y) / s, 40.0f, 1e-3f);
  EXPECT_NEAR(corner->anchoredPosition().x, -10.0f, 1e-3f);
  EXPECT_NEAR(corner->anchoredPosition().y, -40.0f, 1e-3f);

  const Vec2 canvasSize = f.canvas->size();
  EXPECT_NEAR(fill->size().x, canvasSize.x - 40.0f, 1e-3f);
  EXPECT_NEAR(fill->size().y, canvasSize.y - 60.0f, 1e-3f);
  f.ui->ScreenRectOf(fill->gameObject(), min, max);
  EXPECT_NEAR(min.x / s, 20.0f, 1e-3f);
  EXPECT_NEAR(min.y / s, 30.0f, 1e-3f);
}

TEST(RectLayout, AnchoredPositionIsLocalPositionLessTheAnchorReference) {
  UiFixture f(1080, 1920);  // canvas is exactly 1080x1920
  GameObject* panelObject = f.engine.scene().CreateObject("Panel", f.canvasObject);
  auto* panel = panelObject->AddComponent<RectTransform>();
  // With the pivot in the bottom-left corner, positions inside the panel run from 0 to 400 and
  // from 0 to 200, so the expected references below can be read off directly.
  panel->pivot = {0.0f, 0.0f};
  panel->sizeDelta = {400.0f, 200.0f};

  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot;
    Vec2 reference;  // expected, relative to the panel's pivot at its bottom-left corner
  };
  // The reference lies between the two anchors at the fraction given by the pivot, times the
  // parent's size. In the bottom stretch the anchors span 0 to 1 and the pivot is 0.25, so x is
  // 0.25 * 400 = 100. Where both anchors coincide the pivot has no influence.
  const Case cases[] = {
      {"top-right", {1.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {400.0f, 200.0f}},
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 1.0f}, {200.0f, 100.0f}},
      {"bottom stretch, pivot a quarter in", {0.0f, 0.0f}, {1.0f, 0.0f}, {0.25f, 0.0f}, {100.0f, 0.0f}},
      {"full stretch", {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {200.0f, 100.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* object = f.engine.scene().CreateObject(c.name, panelObject);
    auto* rect = object->AddComponent<RectTransform>();
    rect->anchorMin = c.anchorMin;
    rect->anchorMax = c.anchorMax;
    rect->pivot = c.pivot;
    rect->setAnchoredPosition({7.0f, -3.0f});
    EXPECT_NEAR(rect->anchorReferencePoint().x, c.reference.x, 1e-4f);
    EXPECT_NEAR(rect->anchorReferencePoint().y, c.reference.y, 1e-4f);
    // Setting the anchored position must move the transform at once, with no frame in between. For
    // the top-right case the local position becomes (407, 197).
    EXPECT_NEAR(object->transform().localPosition().x, c.reference.x + 7.0f, 1e-4f);
    EXPECT_NEAR(object->transform().localPosition().y, c.reference.y - 3.0f, 1e-4f);
    // Now the other way round: moving the transform must change the anchored position. For the
    // top-right case (1, 2) reads back as (-399, -198).
    object->transform().setLocalPosition({1.0f, 2.0f, 0.0f});
    EXPECT_NEAR(rect->anchoredPosition().x, 1.0f - c.reference.x, 1e-4f);
    EXPECT_NEAR(rect->anchoredPosition().y, 2.0f - c.reference.y, 1e-4f);
  }
  // A direct child of the canvas measures from the canvas centre.
  RectTransform* topRight = f.AddRect("TopRight", nullptr, {1.0f, 1.0f}, {10.0f, 10.0f}, {0.0f, 0.0f});
  EXPECT_NEAR(topRight->transform().localPosition().x, 540.0f, 1e-3f);
  EXPECT_NEAR(topRight->transform().localPosition().y, 960.0f, 1e-3f);
  EXPECT_EQ(topRight->parentRect(), f.canvasObject->GetComponent<RectTransform>());
}

TEST(RectLayout, SetSizeAccountsForTheAnchorSpan) {
  UiFixture f(1080, 1920);
  RectTransform* bar = f.AddRect("Bar", nullptr, {0.5f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
  bar->anchorMin = {0.0f, 1.0f};
  bar->anchorMax = {1.0f, 1.0f};
  // Horizontally the anchors span the full 1080 units, so a width of 1000 has to be stored as -80.
  // Vertically they coincide, so the height is stored as it is.
  bar->setSize({1000.0f, 120.0f});
  EXPECT_NEAR(bar->sizeDelta.x, 1000.0f - 1080.0f, 1e-3f);
  EXPECT_NEAR(bar->sizeDelta.y, 120.0f, 1e-3f);
  EXPECT_NEAR(bar->size().x, 1000.0f, 1e-3f);
}

// The game clones a label, puts it on another label's world position, re-parents it there keeping
// the world position, then moves it by localPosition.
TEST(RectLayout, CloneAtWorldPositionThenReparentKeepsPlaceAndLocalMoves) {
  // The scale here is about 1.104 rather than 1, so mixing up pixels and canvas units would show
  // in the results.
  UiFixture f(1080, 2340);
  RectTransform* panel = f.AddRect("Panel", nullptr, {0.0f, 1.0f}, {500.0f, 300.0f}, {60.0f, -200.0f});
  RectTransform* target = f.AddRect("Target", &panel->gameObject(), {1.0f, 0.0f}, {120.0f, 60.0f}, {-30.0f, 40.0f});
  // AddRect left the pivot at the anchor, the panel's bottom-right corner. Once the pivot moves to
  // the centre, the anchored position has to be set again to mean the centre's offset from that
  // corner.
  target->pivot = {0.5f, 0.5f};  // labels are placed by their centres
  target->setAnchoredPosition({-80.0f, 40.0f});
  RectTransform* source = f.AddRect("Label", nullptr, {0.5f, 0.5f}, {120.0f, 60.0f}, {0.0f, -500.0f});
  f.Frame();
  const Vec2 targetCentre = f.ui->ScreenCenterOf(target->gameObject());

  GameObject* copy = f.engine.scene().Clone(source->gameObject(), f.canvasObject);
  copy->transform().setPosition(target->transform().position());
  // The copy is first put in place as a child of the canvas. Passing true then keeps its world
  // position, so its local position is rewritten relative to the panel and must equal the
  // target's, since both now share a parent.
  copy->transform().SetParent(&panel->transform(), true);
  f.Frame();
  Vec2 at = f.ui->ScreenCenterOf(*copy);
  EXPECT_NEAR(at.x, targetCentre.x, 1e-2f);
  EXPECT_NEAR(at.y, targetCentre.y, 1e-2f);
  EXPECT_NEAR(copy->transform().localPosition().x, target->transform().localPosition().x, 1e-3f);
  EXPECT_NEAR(copy->transform().localPosition().y, target->transform().localPosition().y, 1e-3f);

  const Vec3 up = target->transform().localPosition() + Vec3(0.0f, 50.0f, 0.0f);
  copy->transform().setLocalPosition(up);
  f.Frame();
  // The second frame checks that the move lasts: a layout that worked from an outdated anchored
  // offset would pull the copy back.
  f.Frame();
  at = f.ui->ScreenCenterOf(*copy);
  const float s = f.canvas->scaleFactor();
  EXPECT_NEAR(at.x, targetCentre.x, 1e-2f);
  // Local positions are in canvas units, so 50 units up is about 55 pixels on screen.
  EXPECT_NEAR(at.y, targetCentre.y + 50.0f * s, 1e-2f);
  EXPECT_NEAR(copy->transform().localPosition().y, up.y, 1e-3f);
}

}  // namespace
}  // namespace eng::test
