/*
 * Checks how an orthographic camera maps between screen pixels, world units and clip space, and
 * which camera counts as the main one. The fixture's camera sits at (0.1, 2.9, -10) over a 1080 x
 * 1920 screen, and the expected numbers follow from that. The screen size lives in the engine's
 * device, so a test changes it there and the camera's next answers reflect it.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"

namespace {

using eng::Vec3;

TEST(CameraView, OrthographicSizeOnePointFiveAtFullHdPortraitIsOnePointSixEightSevenFiveWide) {
  // The size is half the view's height: 2 * 1.5 = 3 high, and 3 * 1080 / 1920 = 1.6875 wide.
  const eng::Vec2 view = eng::Camera::ViewSizeFor(1.5f, 1080, 1920);
  EXPECT_FLOAT_EQ(view.x, 1.6875f);
  EXPECT_FLOAT_EQ(view.y, 3.0f);
}

TEST(CameraView, ZeroSizedScreenGivesAFiniteView) {
  // With no height to divide by, the view comes out square, 2 * 2 = 4 on each side.
  const eng::Vec2 view = eng::Camera::ViewSizeFor(2.0f, 0, 0);
  EXPECT_FLOAT_EQ(view.x, 4.0f);
  EXPECT_FLOAT_EQ(view.y, 4.0f);
}

struct CameraFixture : ::testing::Test {
  CameraFixture() {
    engine.device().screenWidth = 1080;
    engine.device().screenHeight = 1920;
    eng::GameObject* o = engine.scene().CreateObject("Main Camera");
    o->transform().setPosition({0.1f, 2.9f, -10.0f});
    camera = o->AddComponent<eng::Camera>();
    camera->orthographicSize = 1.5f;
  }
  eng::Engine engine;
  eng::Camera* camera = nullptr;
};

TEST_F(CameraFixture, ScreenCornersAndCentreMapToTheViewRectangle) {
  struct Case {
    Vec3 screen;
    Vec3 world;
  };
  // Half the view is 0.84375 x 1.5, so its bottom is 2.9 - 1.5 = 1.4 and its top 4.4. Screen z is
  // the distance from the camera's plane: -10 + 10 = 0.
  const Case cases[] = {
      {{540.0f, 960.0f, 0.0f}, {0.1f, 2.9f, -10.0f}},               // centre: the camera's own x, y and plane
      {{0.0f, 0.0f, 10.0f}, {0.1f - 0.84375f, 1.4f, 0.0f}},         // bottom-left, 10 units in front
      {{1080.0f, 1920.0f, 0.0f}, {0.1f + 0.84375f, 4.4f, -10.0f}},  // top-right
  };
  for (const Case& c : cases) {
    const Vec3 w = camera->ScreenToWorldPoint(c.screen);
    EXPECT_NEAR(w.x, c.world.x, 1e-5f);
    EXPECT_NEAR(w.y, c.world.y, 1e-5f);
    EXPECT_NEAR(w.z, c.world.z, 1e-5f);
  }
}

TEST_F(CameraFixture, WorldToScreenUndoesScreenToWorld) {
  // The last point lies off the screen, so clamping in either direction would fail here.
  const Vec3 points[] = {{0.0f, 0.0f, 0.0f}, {123.0f, 1700.5f, 3.0f}, {1080.0f, 1.0f, 0.5f}, {-20.0f, 2500.0f, 0.0f}};
  for (const Vec3& p : points) {
    const Vec3 back = camera->WorldToScreenPoint(camera->ScreenToWorldPoint(p));
    // Looser than for z because one world unit is 1920 / 3 = 640 pixels, which magnifies rounding
    // errors.
    EXPECT_NEAR(back.x, p.x, 1e-2f);
    EXPECT_NEAR(back.y, p.y, 1e-2f);
    EXPECT_NEAR(back.z, p.z, 1e-4f);
  }
}

TEST_F(CameraFixture, ViewFollowsTheDeviceScreen) {
  EXPECT_FLOAT_EQ(camera->ViewSize().x, 1.6875f);
  engine.device().screenWidth = 1920;
  engine.device().screenHeight = 1920;
  EXPECT_FLOAT_EQ(camera->aspect(), 1.0f);
  EXPECT_FLOAT_EQ(camera->ScreenToWorldPoint({1920.0f, 960.0f, 0.0f}).x, 0.1f + 1.5f);
}

TEST_F(CameraFixture, ViewProjectionPutsTheViewEdgesOnTheClipEdges) {
  const glm::mat4 vp = camera->ViewProjection();
  // The depth of 5 differs from the centre point's 0, showing that depth does not shift x or y.
  const glm::vec4 topRight = vp * glm::vec4(0.1f + 0.84375f, 4.4f, 5.0f, 1.0f);
  const glm::vec4 centre = vp * glm::vec4(0.1f, 2.9f, 0.0f, 1.0f);
  EXPECT_NEAR(topRight.x, 1.0f, 1e-5f);
  EXPECT_NEAR(topRight.y, 1.0f, 1e-5f);
  EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
  EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
}

TEST_F(CameraFixture, MainIsTheFirstActiveEnabledMainCamera) {
  EXPECT_EQ(eng::Camera::Main(engine.scene()), camera);

  eng::GameObject* second = engine.scene().CreateObject("Second");
  auto* other = second->AddComponent<eng::Camera>();
  // Each step rules the first camera out in one way only, after undoing the previous one, so each
  // condition is tested alone.
  camera->isMain = false;
  EXPECT_EQ(eng::Camera::Main(engine.scene()), other);

  camera->isMain = true;
  camera->setEnabled(false);
  EXPECT_EQ(eng::Camera::Main(engine.scene()), other);

  camera->setEnabled(true);
  camera->gameObject().SetActive(false);
  EXPECT_EQ(eng::Camera::Main(engine.scene()), other);

  second->SetActive(false);
  EXPECT_EQ(eng::Camera::Main(engine.scene()), nullptr);
}

}  // namespace
