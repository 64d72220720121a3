#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>

#include "engine/platform/ScreenFit.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameQuadList.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"

namespace {

using eng::Color;
using eng::Vec3;

// A headless scene: camera at z = -10 with a 2 x 2 view on a 100 x 100 screen.
struct HeadlessScene : ::testing::Test {
  HeadlessScene() {
    engine.log().SetEcho(false);
    engine.device().screenWidth = 100;
    engine.device().screenHeight = 100;
    eng::GameObject* c = engine.scene().CreateObject("Main Camera");
    c->transform().setPosition({0.0f, 0.0f, -10.0f});
    camera = c->AddComponent<eng::Camera>();
    camera->orthographicSize = 1.0f;
  }
  eng::QuadRenderer* Quad(const char* name, float z, const Color& color) {
    eng::GameObject* o = engine.scene().CreateObject(name);
    o->transform().setPosition({0.0f, 0.0f, z});
    auto* q = o->AddComponent<eng::QuadRenderer>();
    q->material().color = color;
    return q;
  }
  eng::SpriteRenderer* Sprite(const char* name, float z, int order, const Color& color) {
    eng::GameObject* o = engine.scene().CreateObject(name);
    o->transform().setPosition({0.0f, 0.0f, z});
    auto* s = o->AddComponent<eng::SpriteRenderer>();
    s->sortingOrder = order;
    s->setColor(color);
    return s;
  }
  // The frame's colours lie on the 8-bit grid the drawing stores: reds as bytes.
  std::vector<long> DrawnReds() {
    list.Collect(engine, camera);
    std::vector<long> reds;
    for (const eng::DrawQuad& q : list.quads()) reds.push_back(std::lround(q.color[2].r * 255.0f));
    return reds;
  }
  static std::vector<long> Bytes(const std::vector<float>& reds) {
    std::vector<long> bytes;
    for (float r : reds) bytes.push_back(std::lround(r * 255.0f));
    return bytes;
  }
  eng::Engine engine;
  eng::Camera* camera = nullptr;
  eng::FrameQuadList list;
};

TEST_F(HeadlessScene, WorldIsDrawnBackToFrontThenBySortingOrderThenByCreation) {
  Quad("near", 0.0f, {0.1f, 0, 0, 1});
  Quad("far", 5.0f, {0.2f, 0, 0, 1});
  Sprite("sameDepthHigh", 1.0f, 2, {0.3f, 0, 0, 1});
  Sprite("sameDepthLow", 1.0f, -1, {0.4f, 0, 0, 1});
  Quad("sameDepthFirst", 1.0f, {0.5f, 0, 0, 1});
  Quad("sameDepthSecond", 1.0f, {0.6f, 0, 0, 1});
  EXPECT_EQ(DrawnReds(), Bytes({0.2f, 0.4f, 0.5f, 0.6f, 0.3f, 0.1f}));
}

TEST_F(HeadlessScene, HiddenDisabledTransparentOffscreenAndBehindCameraQuadsAreSkipped) {
  Quad("shown", 0.0f, {0.1f, 0, 0, 1});
  Quad("disabled", 0.0f, {0.2f, 0, 0, 1})->setEnabled(false);
  Quad("inactive", 0.0f, {0.3f, 0, 0, 1})->gameObject().SetActive(false);
  Quad("transparent", 0.0f, {0.4f, 0, 0, 0});
  Quad("behind", -20.0f, {0.5f, 0, 0, 1});
  Quad("aside", 0.0f, {0.6f, 0, 0, 1})->transform().setPosition({3.0f, 0.0f, 0.0f});
  EXPECT_EQ(DrawnReds(), Bytes({0.1f}));
  EXPECT_EQ(list.worldQuadCount(), 1);
}

TEST_F(HeadlessScene, QuadsFollowTheFullWorldTransformAndTheGradientRunsBottomToTop) {
  eng::GameObject* parent = engine.scene().CreateObject("parent");
  parent->transform().setPosition({0.5f, 0.0f, 0.0f});
  parent->transform().setLocalScale({2.0f, 2.0f, 1.0f});
  eng::GameObject* child = engine.scene().CreateObject("child", parent);
  child->transform().setLocalScale({0.25f, 0.5f, 1.0f});
  child->transform().setLocalEulerAngles({0.0f, 0.0f, 90.0f});
  auto* q = child->AddComponent<eng::QuadRenderer>();
  q->material().color = {1, 0, 0, 1};
  q->material().SetColor("_Color2", {0, 0, 1, 1});
  q->material().mainTextureOffset = {0.5f, 0.0f};
  q->material().mainTextureScale = {2.0f, 1.0f};
  list.Collect(engine, camera);
  ASSERT_EQ(list.quads().size(), 1u);
  const eng::DrawQuad& d = list.quads()[0];
  // World size 0.5 x 1, turned a quarter left about (0.5, 0): its local bottom-left corner
  // (-0.25, -0.5) lands at (0.5 + 0.5, -0.25); a 2-unit view maps world units 1:1 to clip.
  EXPECT_NEAR(d.position[0].x, 1.0f, 1e-5f);
  EXPECT_NEAR(d.position[0].y, -0.25f, 1e-5f);
  EXPECT_NEAR(d.position[2].x, 0.0f, 1e-5f);
  EXPECT_NEAR(d.position[2].y, 0.25f, 1e-5f);
  EXPECT_EQ(d.uv[0], eng::Vec2(0.5f, 0.0f));
  EXPECT_EQ(d.uv[2], eng::Vec2(2.5f, 1.0f));
  EXPECT_EQ(d.color[0], Color(0, 0, 1, 1));  // bottom: _Color2
  EXPECT_EQ(d.color[1], Color(0, 0, 1, 1));
  EXPECT_EQ(d.color[2], Color(1, 0, 0, 1));  // top: main colour
  EXPECT_EQ(d.color[3], Color(1, 0, 0, 1));
  EXPECT_EQ(d.mode, eng::QuadMode::World);
}

TEST_F(HeadlessScene, AViewBeyondTheScreenShowsMoreWorldAtTheSameScale) {
  // A 100 x 100 screen with insets of 20 below and 30 above, in a 100 x 150 surface: the world is
  // drawn over all of it, the screen's part where it was.
  eng::ApplySurface(engine.device(), 100, 150, {0, 0, 30, 20});
  ASSERT_EQ(engine.device().screenHeight, 100);
  Quad("screen", 0.0f, {0.1f, 0, 0, 1})->transform().setLocalScale({2.0f, 2.0f, 1.0f});   // the whole screen
  Quad("below", 0.0f, {0.2f, 0, 0, 0.5f})->transform().setPosition({0.0f, -1.2f, 0.0f});  // in the bottom inset
  list.Collect(engine, camera);
  ASSERT_EQ(list.quads().size(), 2u);
  const eng::DrawQuad& screen = list.quads()[0];
  const eng::DrawQuad& below = list.quads()[1];
  // Screen rows 20..120 of 150 are clip -1 + 40/150 .. -1 + 240/150.
  EXPECT_NEAR(screen.position[0].y, -1.0f + 40.0f / 150.0f, 1e-5f);
  EXPECT_NEAR(screen.position[2].y, -1.0f + 240.0f / 150.0f, 1e-5f);
  EXPECT_NEAR(screen.position[0].x, -1.0f, 1e-5f);
  EXPECT_NEAR(screen.position[2].x, 1.0f, 1e-5f);
  // One world unit is 50 pixels: the quad 1.2 units below the centre spans rows -35..15 of the
  // screen, -15..35 of the surface, so it is kept though it lies mostly off the screen.
  EXPECT_NEAR(below.position[0].y, -1.0f - 30.0f / 150.0f, 1e-5f);
  EXPECT_NEAR(below.position[2].y, -1.0f + 70.0f / 150.0f, 1e-5f);
}

TEST_F(HeadlessScene, SpritesUseTheirSizeAndIgnoreTheSecondColour) {
  auto* s = Sprite("s", 0.0f, 0, {0, 1, 0, 1});
  s->size = {0.5f, 0.25f};
  s->material().SetColor("_Color2", {1, 0, 0, 1});
  list.Collect(engine, camera);
  ASSERT_EQ(list.quads().size(), 1u);
  const eng::DrawQuad& d = list.quads()[0];
  EXPECT_NEAR(d.position[0].x, -0.25f, 1e-6f);
  EXPECT_NEAR(d.position[0].y, -0.125f, 1e-6f);
  EXPECT_EQ(d.color[0], Color(0, 1, 0, 1));
  EXPECT_EQ(d.mode, eng::QuadMode::Sprite);
}

struct FakeOverlay : eng::EngineSystem, eng::OverlaySource {
  void CollectOverlay(std::vector<eng::OverlayQuad>& out) override {
    for (int i = 0; i < count; ++i) {
      eng::OverlayQuad q;
      q.corners[0] = {0, 0};
      q.corners[1] = {50, 0};
      q.corners[2] = {50, 25};
      q.corners[3] = {0, 25};
      q.alphaOnly = i % 2 == 1;
      out.push_back(q);
    }
  }
  int count = 10;
};

TEST_F(HeadlessScene, OverlayComesAfterTheWorldInClipSpace) {
  engine.AddSystem(std::make_unique<FakeOverlay>());
  Quad("world", 0.0f, {0.1f, 0, 0, 1});
  list.Collect(engine, camera);
  ASSERT_EQ(list.quads().size(), 11u);
  EXPECT_EQ(list.worldQuadCount(), 1);
  EXPECT_EQ(list.overlayQuadCount(), 10);
  const eng::DrawQuad& first = list.quads()[1];
  EXPECT_EQ(first.position[0], eng::Vec2(-1.0f, -1.0f));
  EXPECT_EQ(first.position[2], eng::Vec2(0.0f, -0.5f));
  EXPECT_EQ(first.mode, eng::QuadMode::Sprite);
  EXPECT_EQ(list.quads()[2].mode, eng::QuadMode::AlphaGlyph);
}

TEST_F(HeadlessScene, NullRenderSystemCountsWhatItWouldDraw) {
  auto* render = engine.AddSystem(std::make_unique<eng::RenderSystem>(engine, eng::RenderTarget::Null));
  engine.AddSystem(std::make_unique<FakeOverlay>());
  auto tex = eng::Texture::FromPixels(2, 2, {}, "t");
  for (int i = 0; i < 40; ++i) Quad("q", static_cast<float>(i % 5), {1, 1, 1, 1})->material().mainTexture = tex;
  for (int i = 0; i < 20; ++i) Sprite("s", 0.5f, i, {1, 1, 1, 1});
  engine.Frame(1.0f / 60.0f);
  EXPECT_FALSE(render->hasGpu());
  EXPECT_EQ(render->target(), eng::RenderTarget::Null);
  EXPECT_EQ(render->lastFrameStats().worldQuads, 60);
  EXPECT_EQ(render->lastFrameStats().overlayQuads, 10);
  EXPECT_EQ(render->lastFrameStats().quads, 70);
  EXPECT_EQ(render->lastFrameStats().drawCalls, 1);
}

TEST_F(HeadlessScene, NoMainCameraDrawsOnlyTheOverlay) {
  engine.AddSystem(std::make_unique<FakeOverlay>());
  Quad("world", 0.0f, {0.1f, 0, 0, 1});
  camera->isMain = false;
  list.Collect(engine, eng::Camera::Main(engine.scene()));
  EXPECT_EQ(list.worldQuadCount(), 0);
  EXPECT_EQ(list.overlayQuadCount(), 10);
}

}  // namespace

// A surface three times as wide as the screen in its middle: bars of 100 pixels on either side.
TEST(BarQuads, BackdropQuadsCarryOnIntoTheBarsFromTheScreensEdgesDimmed) {
  eng::Engine engine;
  engine.log().SetEcho(false);
  eng::Device& device = engine.device();
  device.screenWidth = 100;
  device.screenHeight = 100;
  device.surfaceWidth = 300;
  device.surfaceHeight = 100;
  device.screenX = 100;
  eng::GameObject* c = engine.scene().CreateObject("Main Camera");
  c->transform().setPosition({0.0f, 0.0f, -10.0f});
  auto* camera = c->AddComponent<eng::Camera>();
  camera->orthographicSize = 1.0f;
  camera->barBrightness = 0.5f;

  // A backdrop wider than the view, covering its lower half, top red and bottom blue.
  eng::GameObject* o = engine.scene().CreateObject("Backdrop");
  o->transform().setPosition({0.0f, -0.5f, 1.0f});
  o->transform().setLocalScale({6.0f, 1.0f, 1.0f});
  auto* backdrop = o->AddComponent<eng::QuadRenderer>();
  backdrop->material().color = {1.0f, 0.0f, 0.0f, 1.0f};
  backdrop->material().SetColor("_Color2", {0.0f, 0.0f, 1.0f, 1.0f});
  backdrop->fillsBars = true;
  // Neither a quad that is not a backdrop nor a backdrop that stops short of the screen's edges.
  eng::GameObject* plain = engine.scene().CreateObject("Plain");
  plain->transform().setPosition({0.0f, 0.5f, 0.5f});
  plain->transform().setLocalScale({6.0f, 1.0f, 1.0f});
  plain->AddComponent<eng::QuadRenderer>();
  eng::GameObject* small = engine.scene().CreateObject("Small");
  small->transform().setPosition({0.0f, 0.5f, 0.5f});
  small->AddComponent<eng::QuadRenderer>()->fillsBars = true;

  eng::FrameQuadList list;
  list.Collect(engine, camera);
  ASSERT_EQ(list.barQuads().size(), 2u);
  const float screenLeft = -1.0f / 3.0f, screenRight = 1.0f / 3.0f;
  const eng::DrawQuad& left = list.barQuads()[0];
  const eng::DrawQuad& right = list.barQuads()[1];
  EXPECT_FLOAT_EQ(left.position[0].x, -1.0f);
  EXPECT_FLOAT_EQ(left.position[1].x, screenLeft);
  EXPECT_FLOAT_EQ(right.position[0].x, screenRight);
  EXPECT_FLOAT_EQ(right.position[1].x, 1.0f);
  for (const eng::DrawQuad* bar : {&left, &right}) {
    EXPECT_EQ(bar->mainTexture, nullptr);  // colours only
    EXPECT_NEAR(bar->position[0].y, -1.0f, 1e-5f);
    EXPECT_NEAR(bar->position[3].y, 0.0f, 1e-5f);
  }
  // Half as bright as the backdrop: its top colour above, its bottom colour below.
  for (const eng::DrawQuad* bar : {&left, &right}) {
    EXPECT_EQ(bar->color[0], Color(0.0f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ(bar->color[1], Color(0.0f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ(bar->color[2], Color(0.5f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(bar->color[3], Color(0.5f, 0.0f, 0.0f, 1.0f));
  }

  // A screen that fills its surface has no bars to fill.
  device.surfaceWidth = 100;
  device.screenX = 0;
  list.Collect(engine, camera);
  EXPECT_TRUE(list.barQuads().empty());
}

TEST(BarQuads, ANearerBackdropHidesTheBandItCoversOfAFartherOneSoEachBarPixelIsFilledOnce) {
  eng::Engine engine;
  engine.log().SetEcho(false);
  eng::Device& device = engine.device();
  device.screenWidth = 100;
  device.screenHeight = 100;
  device.surfaceWidth = 300;
  device.surfaceHeight = 100;
  device.screenX = 100;
  eng::GameObject* c = engine.scene().CreateObject("Main Camera");
  c->transform().setPosition({0.0f, 0.0f, -10.0f});
  auto* camera = c->AddComponent<eng::Camera>();
  camera->orthographicSize = 1.0f;
  camera->barBrightness = 1.0f;
  const auto backdrop = [&](float y, float height, float z, const Color& top, const Color& bottom) {
    eng::GameObject* o = engine.scene().CreateObject("Backdrop");
    o->transform().setPosition({0.0f, y, z});
    o->transform().setLocalScale({6.0f, height, 1.0f});
    auto* q = o->AddComponent<eng::QuadRenderer>();
    q->material().color = top;
    q->material().SetColor("_Color2", bottom);
    q->fillsBars = true;
  };
  // Far: the whole view and more, white at its top (y 2) and black at its bottom (y -2).
  backdrop(0.0f, 4.0f, 2.0f, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
  // Near: the band from y -0.5 to 0.5.
  backdrop(0.0f, 1.0f, 1.0f, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f});

  eng::FrameQuadList list;
  list.Collect(engine, camera);
  // Per bar: the far one below the band and above it, then the near one.
  ASSERT_EQ(list.barQuads().size(), 6u);
  float filled[2] = {0.0f, 0.0f};
  for (const eng::DrawQuad& q : list.barQuads()) {
    const int side = q.position[0].x < 0.0f ? 0 : 1;
    EXPECT_GE(q.position[0].y, -1.0f);  // nothing beyond the surface
    EXPECT_LE(q.position[3].y, 1.0f);
    filled[side] += q.position[3].y - q.position[0].y;
    if (q.color[0].g == 1.0f && q.color[0].r == 0.0f) continue;  // the near band
    // The far backdrop's gradient at the cut heights: y -1 is a quarter of the way up, y 1 three quarters.
    const float y0 = q.position[0].y, y1 = q.position[3].y;
    EXPECT_NEAR(q.color[0].r, (y0 + 2.0f) / 4.0f, 1e-4f);
    EXPECT_NEAR(q.color[3].r, (y1 + 2.0f) / 4.0f, 1e-4f);
  }
  EXPECT_NEAR(filled[0], 2.0f, 1e-4f);  // the bar's full height, once
  EXPECT_NEAR(filled[1], 2.0f, 1e-4f);
}

// A 100 x 100 screen that fills its surface, drawn into targets of other shapes (a replay watched
// in a window unlike the screen it was recorded on).
struct FittedScene {
  FittedScene() {
    engine.log().SetEcho(false);
    eng::Device& device = engine.device();
    device.screenWidth = device.screenHeight = 100;
    device.surfaceWidth = device.surfaceHeight = 100;
    eng::GameObject* c = engine.scene().CreateObject("Main Camera");
    c->transform().setPosition({0.0f, 0.0f, -10.0f});
    camera = c->AddComponent<eng::Camera>();
    camera->orthographicSize = 1.0f;
    camera->barBrightness = 0.5f;
  }
  // A backdrop 6 wide, from y - height / 2 to y + height / 2, `top` at its top and `bottom` at its bottom.
  void Backdrop(float y, float height, float z, const Color& top, const Color& bottom) {
    eng::GameObject* o = engine.scene().CreateObject("Backdrop");
    o->transform().setPosition({0.0f, y, z});
    o->transform().setLocalScale({6.0f, height, 1.0f});
    auto* q = o->AddComponent<eng::QuadRenderer>();
    q->material().color = top;
    q->material().SetColor("_Color2", bottom);
    q->fillsBars = true;
  }
  eng::Engine engine;
  eng::Camera* camera = nullptr;
};

TEST(BarQuads, InAWiderTargetTheFittedViewGetsTheBarsAWideSurfaceWouldGiveIt) {
  FittedScene fitted;
  fitted.Backdrop(-0.5f, 1.0f, 1.0f, {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f});
  eng::FrameQuadList list;
  list.Collect(fitted.engine, fitted.camera, 300, 100);
  // The same screen in the middle of a 300 x 100 surface, drawn into a target of that shape.
  FittedScene wide;
  wide.engine.device().surfaceWidth = 300;
  wide.engine.device().screenX = 100;
  wide.Backdrop(-0.5f, 1.0f, 1.0f, {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f});
  eng::FrameQuadList reference;
  reference.Collect(wide.engine, wide.camera);
  ASSERT_EQ(reference.barQuads().size(), 2u);
  ASSERT_EQ(list.barQuads().size(), reference.barQuads().size());
  for (size_t i = 0; i < list.barQuads().size(); ++i)
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(list.barQuads()[i].position[c], reference.barQuads()[i].position[c]);
      EXPECT_EQ(list.barQuads()[i].color[c], reference.barQuads()[i].color[c]);
    }
  // A target of the screen's own shape, however large, has no bars.
  list.Collect(fitted.engine, fitted.camera, 200, 200);
  EXPECT_TRUE(list.barQuads().empty());
}

TEST(BarQuads, InATallerTargetBarsAboveAndBelowCarryOnWhatTheBackdropsShowAtTheViewsEdges) {
  FittedScene scene;
  // Far: the whole view and more, green at its top (y 2) and black at its bottom (y -2).
  scene.Backdrop(0.0f, 4.0f, 2.0f, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
  // Near: the lower half of the view, red at its top and blue at its bottom edge, which is the view's.
  scene.Backdrop(-0.5f, 1.0f, 1.0f, {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f});
  eng::FrameQuadList list;
  list.Collect(scene.engine, scene.camera, 100, 300);  // the view is the middle third
  struct Expected {
    float bottom, top;
    Color color;
  };
  const Expected expected[] = {
      {1.0f / 3.0f, 1.0f, {0.0f, 0.375f, 0.0f, 1.0f}},    // the far one's colour at y 1, halved
      {-1.0f, -1.0f / 3.0f, {0.0f, 0.125f, 0.0f, 1.0f}},  // the far one's at y -1
      {-1.0f, -1.0f / 3.0f, {0.0f, 0.0f, 0.5f, 1.0f}},    // then the near one's bottom over it
  };
  ASSERT_EQ(list.barQuads().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const eng::DrawQuad& q = list.barQuads()[i];
    EXPECT_NEAR(q.position[0].y, expected[i].bottom, 1e-5f);
    EXPECT_NEAR(q.position[3].y, expected[i].top, 1e-5f);
    // As wide as the backdrop reaches (three times the view), level.
    EXPECT_NEAR(q.position[0].x, -3.0f, 1e-4f);
    EXPECT_NEAR(q.position[1].x, 3.0f, 1e-4f);
    for (const Color& c : q.color) {
      EXPECT_NEAR(c.r, expected[i].color.r, 1e-5f);
      EXPECT_NEAR(c.g, expected[i].color.g, 1e-5f);
      EXPECT_NEAR(c.b, expected[i].color.b, 1e-5f);
    }
  }
}
