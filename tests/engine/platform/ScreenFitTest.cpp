// Fitting the game's portrait screen into surfaces of any shape, and points between the two.
#include <gtest/gtest.h>

#include <utility>

#include "engine/platform/ScreenFit.h"

namespace {

// Checks the layout arithmetic between three areas: the surface, the portrait part fitted into it,
// and a render target of another size. eng::ApplySurface stores the fit in an eng::Device, and the
// other functions read it from there to move points or place the screen and the view in a target.
// The view is the whole fitted part; the screen is what the insets leave of it, and the two are
// equal without insets.
constexpr float kPortrait = 1.7777778f;  // 16:9 held upright

TEST(ScreenFit, LandscapeAndSquareSurfacesGetACentredPortraitStripAndPortraitOnesAreFilled) {
  struct Case {
    int w, h;
    float ratio;
    eng::PixelRect expected;
  };
  // For 960x540 the strip is 540 / 1.7777778 = 303.75, rounded to 304 wide, and starts at (960 -
  // 304) / 2 = 328. An odd remainder rounds the start down: 1280 - 405 = 875 gives 437. Bars
  // appear only when the width is at least the height.
  const Case cases[] = {
      {960, 540, kPortrait, {328, 0, 304, 540}},
      {1280, 720, kPortrait, {437, 0, 405, 720}},
      {540, 960, kPortrait, {0, 0, 540, 960}},       // exactly the portrait shape
      {1080, 2340, kPortrait, {0, 0, 1080, 2340}},   // taller: the camera shows more height
      {1536, 2048, kPortrait, {0, 0, 1536, 2048}},   // portrait though wider than 9:16: no bars
      {1000, 1001, kPortrait, {0, 0, 1000, 1001}},   // barely portrait
      {1200, 1200, kPortrait, {262, 0, 675, 1200}},  // square: bars
      {16384, 16, kPortrait, {8187, 0, 9, 16}},
      {16, 1, kPortrait, {7, 0, 1, 1}},    // never narrower than one pixel
      {960, 540, 0.0f, {0, 0, 960, 540}},  // no ratio: any shape fills the surface
      {0, 0, kPortrait, {0, 0, 1, 1}},     // a minimised window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    EXPECT_EQ(eng::FitScreen(c.w, c.h, c.ratio), c.expected);
  }
}

TEST(ScreenFit, TheDeviceSeesTheFittedScreenAndPointsMoveIntoIt) {
  eng::Device device;
  // Set before ApplySurface, which works out the strip during the call.
  device.portraitRatio = kPortrait;
  eng::ApplySurface(device, 960, 540);
  EXPECT_EQ(device.screenWidth, 304);
  EXPECT_EQ(device.screenHeight, 540);
  EXPECT_EQ(eng::SurfaceWidth(device), 960);
  EXPECT_EQ(eng::SurfaceHeight(device), 540);
  // The strip's left edge is taken off: 480 - 328 = 152, half of 304.
  EXPECT_EQ(eng::SurfaceToScreen(device, {480.0f, 270.0f}), eng::Vec2(152.0f, 270.0f));  // centre to centre
  // Points on the bars are not clamped, so a caller can tell them from points on the screen: here
  // x is 10 - 328 = -318, and on the right 950 - 328 = 622.
  EXPECT_LT(eng::SurfaceToScreen(device, {10.0f, 270.0f}).x, 0.0f);                      // on the left bar
  EXPECT_GE(eng::SurfaceToScreen(device, {950.0f, 270.0f}).x, 304.0f);                   // on the right bar
  // A drawable with twice the surface's pixels (high DPI) scales the strip with it.
  EXPECT_EQ(eng::ScreenInTarget(device, 1920, 1080), (eng::PixelRect{656, 0, 608, 1080}));

  // Back to a tall surface: no bars, no offset.
  eng::ApplySurface(device, 1080, 2340);
  EXPECT_EQ(eng::SurfaceToScreen(device, {5.0f, 6.0f}), eng::Vec2(5.0f, 6.0f));
  EXPECT_EQ(eng::ScreenInTarget(device, 1080, 2340), (eng::PixelRect{0, 0, 1080, 2340}));
}

TEST(ScreenFit, InsetsShrinkTheScreenWhileTheViewKeepsTheFittedPart) {
  struct Case {
    const char* what;
    int w, h;
    eng::Insets insets;
    eng::PixelRect screen, view;
  };
  // Insets are left, right, top, bottom, and y counts from the bottom edge. The first case starts
  // at y = 90 and is 2400 - 120 - 90 = 2190 high. A side inset counts from the surface's edge: 100
  // ends within the 656 wide bar and changes nothing, while 700 cuts 44 off the strip, 608 - 44 =
  // 564. However large the insets, one pixel inside the surface remains.
  const Case cases[] = {
      {"a phone's notch and home bar", 1080, 2400, {0, 0, 120, 90}, {0, 90, 1080, 2190}, {0, 0, 1080, 2400}},
      {"rounded corners on every side", 1080, 2400, {30, 40, 60, 50}, {30, 50, 1010, 2290}, {0, 0, 1080, 2400}},
      {"a landscape notch within the bar", 1920, 1080, {100, 0, 0, 0}, {656, 0, 608, 1080}, {656, 0, 608, 1080}},
      {"a landscape notch into the strip", 1920, 1080, {700, 0, 0, 0}, {700, 0, 564, 1080}, {656, 0, 608, 1080}},
      {"insets wider than the surface", 100, 200, {0, 500, 0, 500}, {0, 199, 1, 1}, {0, 0, 100, 200}},
      {"negative insets count as none", 100, 200, {-5, -5, -5, -5}, {0, 0, 100, 200}, {0, 0, 100, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Device device;
    device.portraitRatio = kPortrait;
    eng::ApplySurface(device, c.w, c.h, c.insets);
    EXPECT_EQ((eng::PixelRect{device.screenX, device.screenY, device.screenWidth, device.screenHeight}), c.screen);
    EXPECT_EQ(eng::ViewInSurface(device), c.view);
    // A point at the safe part's lower-left corner is the screen's origin.
    EXPECT_EQ(eng::SurfaceToScreen(device, {static_cast<float>(c.screen.x), static_cast<float>(c.screen.y)}),
              eng::Vec2(0.0f));
    // Twice the surface in both directions keeps its shape, so the view's place and size simply
    // double.
    EXPECT_EQ(eng::ViewInTarget(device, c.w * 2, c.h * 2),
              (eng::PixelRect{c.view.x * 2, c.view.y * 2, c.view.width * 2, c.view.height * 2}));
  }
  // Laid out again without insets, the view is the screen once more.
  eng::Device device;
  // The insets come first so that the second call has something to undo.
  eng::ApplySurface(device, 1080, 2400, {0, 0, 120, 90});
  eng::ApplySurface(device, 1080, 2400);
  EXPECT_EQ(eng::ViewInSurface(device), (eng::PixelRect{0, 0, 1080, 2400}));
  // The field is 0 although the view is 1080 wide, so code that needs the view has to ask
  // ViewInSurface instead of reading viewWidth.
  EXPECT_EQ(device.viewWidth, 0);
}

TEST(ScreenFit, ATargetOfAnotherShapeShowsTheViewAtItsOwnShapeScaledToFitAndCentred) {
  struct Case {
    const char* what;
    int w, h;
    eng::Insets insets;
    int targetW, targetH;
    eng::PixelRect view, screen;
  };
  // The view is scaled by the tighter direction and centred in the other. The strip of 304x540 in
  // 540x1200 grows by 540 / 304 to a height of 959 and starts at (1200 - 959) / 2 = 120. With
  // insets the screen follows the view's scale: at one half, the bottom inset of 90 becomes 45 and
  // the height 2190 becomes 1095.
  const Case cases[] = {
      {"a phone's run in a wide window: bars beside", 540, 960, {}, 1920, 960, {690, 0, 540, 960}, {690, 0, 540, 960}},
      {"the same, scaled down", 540, 960, {}, 960, 540, {328, 0, 304, 540}, {328, 0, 304, 540}},
      {"a wide window's strip in a tall target: bars above and below",
       960,
       540,
       {},
       304,
       700,
       {0, 80, 304, 540},
       {0, 80, 304, 540}},
      {"the same, scaled up", 960, 540, {}, 540, 1200, {0, 120, 540, 959}, {0, 120, 540, 959}},
      {"a wide window's strip in a target of the strip's shape: no bars",
       960,
       540,
       {},
       608,
       1080,
       {0, 0, 608, 1080},
       {0, 0, 608, 1080}},
      {"a phone with insets: the screen keeps its place in the view",
       1080,
       2400,
       {0, 0, 120, 90},
       2400,
       1200,
       {930, 0, 540, 1200},
       {930, 45, 540, 1095}},
      {"a tablet's run on a tall phone", 1536, 2048, {}, 1080, 2340, {0, 450, 1080, 1440}, {0, 450, 1080, 1440}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Device device;
    device.portraitRatio = kPortrait;
    eng::ApplySurface(device, c.w, c.h, c.insets);
    // Holds for each case here; a target of the surface's own shape would show the bars too, as
    // the next test checks.
    EXPECT_FALSE(eng::TargetHasSurfaceShape(device, c.targetW, c.targetH));
    EXPECT_EQ(eng::ViewInTarget(device, c.targetW, c.targetH), c.view);
    EXPECT_EQ(eng::ScreenInTarget(device, c.targetW, c.targetH), c.screen);
  }
}

TEST(ScreenFit, ATargetOfTheSurfacesShapeToAPixelShowsTheWholeSurface) {
  eng::Device device;
  device.portraitRatio = kPortrait;
  eng::ApplySurface(device, 1280, 720);
  const std::pair<int, int> same[] = {{1280, 720}, {2560, 1440}, {1281, 720}, {1280, 721}, {640, 360}};
  for (const auto& [w, h] : same) EXPECT_TRUE(eng::TargetHasSurfaceShape(device, w, h)) << w << "x" << h;
  // 1282x720 is the near miss: two columns too wide, where 1281 still passes.
  const std::pair<int, int> other[] = {{1280, 800}, {720, 1280}, {1300, 720}, {1282, 720}};
  for (const auto& [w, h] : other) EXPECT_FALSE(eng::TargetHasSurfaceShape(device, w, h)) << w << "x" << h;
  // The strip scales with the target, a pixel off the surface's shape or not.
  EXPECT_EQ(eng::ViewInTarget(device, 2560, 1440), (eng::PixelRect{874, 0, 810, 1440}));
  // The edges are rounded, not the width: the right edge 842 * 1281 / 1280 = 842.66 becomes 843
  // and the left stays 437, which leaves 406. Scaling the width 405 by itself would give 405.
  EXPECT_EQ(eng::ViewInTarget(device, 1281, 720), (eng::PixelRect{437, 0, 406, 720}));
}

// Without a call to ApplySurface the surface's size falls back to the screen's, points keep their
// place, and the target is filled without bars.
TEST(ScreenFit, ADeviceWithoutASurfaceIsItsOwnScreen) {
  eng::Device device;
  EXPECT_EQ(eng::SurfaceWidth(device), device.screenWidth);
  EXPECT_EQ(eng::SurfaceHeight(device), device.screenHeight);
  EXPECT_EQ(eng::SurfaceToScreen(device, {3.0f, 4.0f}), eng::Vec2(3.0f, 4.0f));
  EXPECT_EQ(eng::ScreenInTarget(device, 100, 200), (eng::PixelRect{0, 0, 100, 200}));
  EXPECT_EQ(eng::ViewInTarget(device, 100, 200), (eng::PixelRect{0, 0, 100, 200}));
}

}  // namespace
