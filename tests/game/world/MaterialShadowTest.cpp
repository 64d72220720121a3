// [World][Shadow] The nine-tile shadow frame: layout from scale and settings, following the object,
// the setting rules, removal on disable and destroy, and the shadows of the real scene.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/gameplay/Split.h"
#include "game/world/MaterialShadow.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace {

using eng::Vec2;
using eng::Vec3;
using game::MaterialShadow;

constexpr float kEps = 1e-5f;

// One object with a shadow in a bare scene; the shadow builds itself in the first frame.
class ShadowScene : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.log().SetEcho(false);
    object = engine.scene().CreateObject("Box");
    shadow = object->AddComponent<MaterialShadow>();
  }
  void Frame() { engine.Frame(1.0f / 60.0f); }
  eng::GameObject* Tile(int i) const { return &shadow->frame[static_cast<size_t>(i)]->gameObject(); }
  Vec3 TileScale(int i) const { return Tile(i)->transform().localScale(); }
  Vec3 TilePosition(int i) const { return Tile(i)->transform().localPosition(); }
  int LiveShadowObjects() {
    int n = 0;
    for (eng::GameObject* root : engine.scene().Roots())
      if (root->name() == "Box_MatShadow") n += 1 + root->transform().childCount();
    return n;
  }

  eng::Engine engine;
  eng::GameObject* object = nullptr;
  MaterialShadow* shadow = nullptr;
};

TEST_F(ShadowScene, UnitObjectWithDefaultsBuildsTheSpecifiedFrame) {
  object->transform().setPosition({0.5f, 2.0f, 0.0f});
  Frame();
  ASSERT_TRUE(shadow->container);
  eng::GameObject& box = *shadow->container;
  EXPECT_EQ(box.name(), "Box_MatShadow");
  EXPECT_TRUE(box.hideAndDontSave());
  EXPECT_EQ(box.transform().parent(), nullptr);
  EXPECT_EQ(box.transform().localScale(), Vec3(1.0f));
  ASSERT_EQ(box.transform().childCount(), 9);
  EXPECT_NEAR(shadow->shadowSizeReal.x, 1.2f, kEps);
  EXPECT_NEAR(shadow->shadowSizeReal.y, 1.2f, kEps);
  EXPECT_NEAR(shadow->shadowBorderReal, 0.3f, kEps);
  EXPECT_NEAR(shadow->shadowColorReal.a, 1.0f, kEps);
  // Offset (0, -0.02) and one unit deeper.
  const Vec3 p = box.transform().position();
  EXPECT_NEAR(p.x, 0.5f, kEps);
  EXPECT_NEAR(p.y, 1.98f, kEps);
  EXPECT_NEAR(p.z, 1.0f, kEps);

  // The layout table: rotation, local position and scale of each tile.
  const float hx = 0.6f, hy = 0.6f, b = 0.3f, wb = 0.9f;
  struct Row {
    float rotation;
    Vec2 position;
    Vec2 scale;
  };
  const Row rows[9] = {
      {90.0f, {-hx, hy}, {b, b}},    {0.0f, {0.0f, hy}, {wb, b}},    {0.0f, {hx, hy}, {b, b}},
      {90.0f, {-hx, 0.0f}, {wb, b}}, {0.0f, {0.0f, 0.0f}, {wb, wb}}, {270.0f, {hx, 0.0f}, {wb, b}},
      {180.0f, {-hx, -hy}, {b, b}},  {180.0f, {0.0f, -hy}, {wb, b}}, {270.0f, {hx, -hy}, {b, b}},
  };
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE("tile " + std::to_string(i));
    eng::GameObject* tile = Tile(i);
    EXPECT_EQ(tile->name(), "ShadowElement_" + std::to_string(i));
    EXPECT_TRUE(tile->hideAndDontSave());
    EXPECT_EQ(tile->transform().parent(), &box.transform());
    EXPECT_NEAR(tile->transform().localEulerAngles().z, rows[i].rotation, kEps);
    EXPECT_NEAR(TilePosition(i).x, rows[i].position.x, kEps);
    EXPECT_NEAR(TilePosition(i).y, rows[i].position.y, kEps);
    EXPECT_EQ(TilePosition(i).z, 0.0f);
    EXPECT_NEAR(TileScale(i).x, rows[i].scale.x, kEps);
    EXPECT_NEAR(TileScale(i).y, rows[i].scale.y, kEps);
    EXPECT_EQ(TileScale(i).z, 1.0f);
    EXPECT_EQ(shadow->frame[static_cast<size_t>(i)]->color(), shadow->shadowColorReal);
  }
}

TEST_F(ShadowScene, TilesShowTheirSprites) {
  auto atlas = eng::Texture::FromPixels(2, 2, std::vector<uint8_t>(16, 255), "atlas");
  shadow->corner = eng::Sprite::Cell(atlas, 2, 2, 0, 0);
  shadow->edge = eng::Sprite::Cell(atlas, 2, 2, 1, 0);
  shadow->center = eng::Sprite::Cell(atlas, 2, 2, 0, 1);
  Frame();
  const int corners[] = {0, 2, 6, 8}, edges[] = {1, 3, 5, 7};
  for (int i : corners)
    EXPECT_EQ(shadow->frame[static_cast<size_t>(i)]->material().mainTextureOffset, shadow->corner.uvOffset);
  for (int i : edges)
    EXPECT_EQ(shadow->frame[static_cast<size_t>(i)]->material().mainTextureOffset, shadow->edge.uvOffset);
  EXPECT_EQ(shadow->frame[4]->material().mainTextureOffset, shadow->center.uvOffset);
  for (const auto& tile : shadow->frame) EXPECT_EQ(tile->sprite(), atlas);
}

// Size, border, alpha and offset as the object's scale changes.
TEST_F(ShadowScene, SmallObjectsGetANarrowerFainterShadowAndEdgesNeverGoNegative) {
  struct Case {
    Vec3 scale;
    float w, h, border, alpha, dy;
  };
  const Case cases[] = {
      {{1.0f, 1.0f, 1.0f}, 1.2f, 1.2f, 0.3f, 1.0f, -0.02f},
      {{2.0f, 0.5f, 1.0f}, 2.4f, 0.6f, 0.18f, 1.0f, -0.02f},         // min 0.6 narrows the border
      {{0.3f, 1.0f, 1.0f}, 0.36f, 1.2f, 0.108f, 0.734f, -0.02f},     // min below 0.5 fades
      {{0.1f, 0.1f, 1.0f}, 0.12f, 0.12f, 0.036f, 0.278f, -0.0124f},  // and the offset shrinks
      {{0.0f, 1.0f, 1.0f}, 0.0f, 1.2f, 0.0f, 0.05f, -0.02f},
  };
  Frame();
  float previousDy = -0.02f;  // of the unit object the frame was built for
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale.x);
    object->transform().setLocalScale(c.scale);
    Frame();  // the layout follows the new scale in the same late step
    EXPECT_NEAR(shadow->container->transform().position().y, previousDy, kEps) << "placed before the layout";
    previousDy = c.dy;
    EXPECT_NEAR(shadow->shadowSizeReal.x, c.w, kEps);
    EXPECT_NEAR(shadow->shadowSizeReal.y, c.h, kEps);
    EXPECT_NEAR(shadow->shadowBorderReal, c.border, kEps);
    EXPECT_NEAR(shadow->shadowColorReal.a, c.alpha, 1e-4f);
    Frame();  // the offset uses the H of the previous layout
    EXPECT_NEAR(shadow->container->transform().position().y, c.dy, kEps);
    for (int i = 0; i < 9; ++i) {
      EXPECT_GE(TileScale(i).x, 0.0f);
      EXPECT_GE(TileScale(i).y, 0.0f);
    }
    EXPECT_NEAR(TileScale(4).x, std::max(c.w - c.border, 0.0f), kEps);
    EXPECT_NEAR(TileScale(4).y, std::max(c.h - c.border, 0.0f), kEps);
    EXPECT_NEAR(TilePosition(2).x, c.w * 0.5f, kEps);
    EXPECT_NEAR(TilePosition(2).y, c.h * 0.5f, kEps);
  }
}

TEST_F(ShadowScene, ABorderWiderThanTheShadowGivesZeroLengthEdgesNotNegativeOnes) {
  object->transform().setLocalScale({0.25f, 3.0f, 1.0f});
  Frame();
  // A border of 2 laid out before the setting rules clamp it: b = 2 * 0.3 exceeds W = 0.3.
  shadow->shadowBorder = 2.0f;
  shadow->UpdateShadowParams();
  ASSERT_GT(shadow->shadowBorderReal, shadow->shadowSizeReal.x);
  for (int i : {1, 4, 7}) EXPECT_EQ(TileScale(i).x, 0.0f) << i;
  EXPECT_GT(TileScale(4).y, 0.0f);
  EXPECT_GT(TileScale(3).x, 0.0f);  // the side edges run along H, which is long enough
  // The next late step clamps the border to 1: then b equals W and the edges still have length 0.
  Frame();
  EXPECT_EQ(shadow->shadowBorder, 1.0f);
  EXPECT_EQ(TileScale(1).x, 0.0f);
}

TEST_F(ShadowScene, FollowsPositionAndZRotationInTheLateStep) {
  Frame();
  object->transform().setPosition({-1.0f, 5.0f, 0.25f});
  object->transform().setLocalEulerAngles({0.0f, 0.0f, -90.0f});
  Frame();
  const eng::Transform& box = shadow->container->transform();
  EXPECT_NEAR(box.position().x, -1.0f, kEps);
  EXPECT_NEAR(box.position().y, 4.98f, kEps);
  EXPECT_NEAR(box.position().z, 1.25f, kEps);
  EXPECT_NEAR(std::remainder(box.eulerAngles().z + 90.0f, 360.0f), 0.0f, 1e-3f);
  // The tiles turn with the container: the top-right corner now lies bottom-right in the world.
  const Vec3 corner = Tile(2)->transform().position();
  EXPECT_NEAR(corner.x, -1.0f + 0.6f, 1e-4f);
  EXPECT_NEAR(corner.y, 4.98f - 0.6f, 1e-4f);
  // An unchanged object is not laid out again.
  const Vec3 before = TileScale(4);
  Frame();
  EXPECT_EQ(TileScale(4), before);
}

TEST_F(ShadowScene, SettingRulesBorderAndSizeClampAndConstrainLetsXLead) {
  Frame();
  shadow->shadowBorder = 1.7f;
  Frame();
  EXPECT_EQ(shadow->shadowBorder, 1.0f);
  EXPECT_NEAR(shadow->shadowBorderReal, 1.0f, kEps);

  // Constrained: editing y alone has no lasting effect.
  shadow->shadowSize.y = 3.0f;
  Frame();
  EXPECT_NEAR(shadow->shadowSize.x, 1.2f, kEps);
  EXPECT_NEAR(shadow->shadowSize.y, 1.2f, kEps);
  // Editing x drags y along.
  shadow->shadowSize.x = 2.0f;
  Frame();
  EXPECT_NEAR(shadow->shadowSize.y, 2.0f, kEps);

  // Free: a negative component takes effect as 0.
  shadow->constrain = false;
  shadow->shadowSize = {-1.0f, 0.8f};
  Frame();
  EXPECT_EQ(shadow->shadowSize.x, 0.0f);
  EXPECT_NEAR(shadow->shadowSize.y, 0.8f, kEps);

  // Turning constrain on with a zero component keeps (0, 0) proportions: the next change gives (0, 0).
  shadow->constrain = true;
  Frame();
  EXPECT_EQ(shadow->constrainOffset, Vec2(0.0f));
  shadow->shadowSize.x = 1.0f;
  Frame();
  EXPECT_EQ(shadow->shadowSize, Vec2(0.0f));
}

TEST_F(ShadowScene, DisablingRemovesTheTilesAtOnceAndEnablingRebuildsThem) {
  Frame();
  EXPECT_EQ(LiveShadowObjects(), 10);
  const eng::Ref<eng::GameObject> old = shadow->container;
  shadow->setEnabled(false);
  EXPECT_FALSE(old) << "gone before the end of the frame";
  EXPECT_EQ(LiveShadowObjects(), 0);
  for (const auto& tile : shadow->frame) EXPECT_FALSE(tile);
  shadow->setEnabled(true);
  Frame();
  EXPECT_EQ(LiveShadowObjects(), 10);
  // Deactivating the object counts as disabling.
  object->SetActive(false);
  EXPECT_EQ(LiveShadowObjects(), 0);
  object->SetActive(true);
  Frame();
  EXPECT_EQ(LiveShadowObjects(), 10);
}

TEST_F(ShadowScene, DestroyingTheObjectTakesTheFrameAlongAndAClonesBuildsItsOwn) {
  Frame();
  eng::GameObject* copy = engine.scene().Clone(*object);
  Frame();
  MaterialShadow* copied = copy->GetComponent<MaterialShadow>();
  ASSERT_TRUE(copied->container);
  EXPECT_NE(copied->container.Get(), shadow->container.Get());
  EXPECT_EQ(LiveShadowObjects(), 20);
  engine.scene().Destroy(object);
  Frame();
  EXPECT_EQ(LiveShadowObjects(), 10);
  engine.scene().Destroy(copy);
  Frame();
  EXPECT_EQ(LiveShadowObjects(), 0);
  EXPECT_EQ(engine.scene().ObjectCount(), 0u);
}

// The real scene: block, platforms and cut-off pieces carry shadows; tiles never reach the dump's counts.
TEST(SceneShadows, BlockPlatformsAndPiecesHaveShadowsThatGoWithThem) {
  gametest::Round round;
  round.Start();
  EXPECT_TRUE(round.player().GetComponent<MaterialShadow>()->container);
  ASSERT_TRUE(round.next().GetComponent<MaterialShadow>());
  round.session().Frames(1);
  EXPECT_TRUE(round.next().GetComponent<MaterialShadow>()->container);

  round.LandAt(0.3f);  // partial: a piece falls off
  round.session().Frames(2);
  const auto pieces = round.scene().FindAll<game::Split>();
  ASSERT_EQ(pieces.size(), 1u);
  MaterialShadow* pieceShadow = pieces[0]->GetComponent<MaterialShadow>();
  ASSERT_TRUE(pieceShadow && pieceShadow->container);
  EXPECT_EQ(pieceShadow->container->name(), "Split_MatShadow");
  EXPECT_NE(pieceShadow->container.Get(), round.player().GetComponent<MaterialShadow>()->container.Get());
  // The piece's shadow is laid out for the piece's own (narrow) scale.
  const Vec2 pieceSize = pieceShadow->shadowSizeReal;
  const Vec2 blockSize = round.player().GetComponent<MaterialShadow>()->shadowSizeReal;
  EXPECT_LT(std::min(pieceSize.x, pieceSize.y), std::min(blockSize.x, blockSize.y));

  // One frame per shadowed object, and every frame belongs to a live shadow.
  auto frames = [&] {
    int n = 0;
    for (eng::GameObject* root : round.scene().Roots())
      if (root->hideAndDontSave() && root->name().find("_MatShadow") != std::string::npos) ++n;
    return n;
  };
  EXPECT_EQ(frames(), static_cast<int>(round.scene().FindAll<MaterialShadow>().size()));

  // A miss ends the round; the reset removes pieces and platforms, and their shadows with them.
  round.LandAt(5.0f);
  round.RunUntilMenu();
  round.session().Frames(2);
  EXPECT_TRUE(round.scene().FindAll<game::Platform>().empty());
  EXPECT_EQ(frames(), 1) << "only the block's";
}

}  // namespace
