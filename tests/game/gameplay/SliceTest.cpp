// Slicing on blocks turned 0, 1, 2 and 3 quarter turns: sizes, positions and texture trimming.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/gameplay/Split.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace {

using game::Player;

// Cuts the block against a platform set off to one side and checks what remains, what falls away
// and how the texture is shared between them. The parameterized test places block and platform by
// hand, calls Slice directly and compares both parts with a SliceCase before running the frame
// that strips the piece. The other tests cover the width helpers that Slice's geometry depends on
// at each turn, and the removal of a piece that has sunk out of view. Expected texture scales
// equal the expected sizes, so one pair of numbers serves for both.
struct SliceCase {
  const char* name;
  float rotationZ;  // the block's turn
  float platformX;  // block at 0, both 1 wide
  eng::Vec2 blockScale, blockOffset;
  float blockX;
  eng::Vec2 pieceScale, pieceOffset;
  float pieceX;
};

class Slicing : public testing::TestWithParam<SliceCase> {};

TEST_P(Slicing, CutsTheOverhangAndTrimsTheTextures) {
  const SliceCase& c = GetParam();
  gametest::Round round;
  round.Start();
  Player& player = round.player();
  eng::Transform& block = player.transform();
  const float y = block.position().y;
  // The block must be at 0 before HoldNextAt, which places the platform relative to the block's
  // current x.
  block.setPosition({0.0f, y, block.position().z});
  block.setLocalEulerAngles({0.0f, 0.0f, c.rotationZ});
  round.HoldNextAt(c.platformX);
  const eng::Color platformColor(0.2f, 0.4f, 0.6f, 1.0f);
  // A colour of its own for the platform shows where the piece's colour comes from: the piece must
  // take it, while the block keeps the one it had.
  round.next().GetComponent<eng::Renderer>()->material().color = platformColor;
  eng::Material& blockMaterial = player.GetRenderer()->material();
  // Starting from the whole texture, the offsets and scales after the cut are plain fractions of
  // it.
  blockMaterial.mainTextureOffset = {0.0f, 0.0f};
  blockMaterial.mainTextureScale = {1.0f, 1.0f};
  // A copy, not a reference, so that a colour changed by the slice would be noticed.
  const eng::Color blockColor = blockMaterial.color;

  player.Slice();

  const float tol = 1e-5f;
  EXPECT_NEAR(block.localScale().x, c.blockScale.x, tol);
  EXPECT_NEAR(block.localScale().y, c.blockScale.y, tol);
  // With the platform at 0.3 it covers -0.2 to 0.8 and the block -0.5 to 0.5. They share -0.2 to
  // 0.5, so the block becomes 0.7 wide with its centre at 0.15.
  EXPECT_NEAR(block.position().x, c.blockX, tol);
  EXPECT_NEAR(block.position().y, y, tol);
  // The offset skips the texture that was cut away at the low end. An unrotated block that loses
  // 0.3 on the left starts at 0.3; one that loses it on the right still starts at 0.
  EXPECT_NEAR(blockMaterial.mainTextureOffset.x, c.blockOffset.x, tol);
  EXPECT_NEAR(blockMaterial.mainTextureOffset.y, c.blockOffset.y, tol);
  EXPECT_NEAR(blockMaterial.mainTextureScale.x, c.blockScale.x, tol);
  EXPECT_NEAR(blockMaterial.mainTextureScale.y, c.blockScale.y, tol);
  EXPECT_EQ(blockMaterial.color, blockColor);

  const auto pieces = round.scene().FindAll<game::Split>();
  // Fatal on failure, because the next line indexes the first piece.
  ASSERT_EQ(pieces.size(), 1u);
  eng::GameObject& piece = pieces[0]->gameObject();
  EXPECT_EQ(piece.name(), "Split");
  const eng::Transform& pt = piece.transform();
  EXPECT_NEAR(pt.localScale().x, c.pieceScale.x, tol);
  EXPECT_NEAR(pt.localScale().y, c.pieceScale.y, tol);
  // The overhang from -0.5 to -0.2 has its centre at -0.35; the piece sits 0.005 further out, at
  // -0.355.
  EXPECT_NEAR(pt.position().x, c.pieceX, tol);
  EXPECT_NEAR(pt.position().y, y - 0.07f, tol);
  // Same turn as the block.
  const eng::Vec3 worldX(1.0f, 0.0f, 0.0f);
  // Compares where world x points inside each object instead of comparing angles, since different
  // angles such as -270 and 90 describe the same turn.
  EXPECT_NEAR(glm::distance(pt.InverseTransformDirection(worldX), block.InverseTransformDirection(worldX)), 0.0f,
              1e-5f);
  const eng::Material& pieceMaterial = piece.GetComponent<eng::Renderer>()->material();
  EXPECT_NEAR(pieceMaterial.mainTextureOffset.x, c.pieceOffset.x, tol);
  EXPECT_NEAR(pieceMaterial.mainTextureOffset.y, c.pieceOffset.y, tol);
  EXPECT_NEAR(pieceMaterial.mainTextureScale.x, c.pieceScale.x, tol);
  EXPECT_NEAR(pieceMaterial.mainTextureScale.y, c.pieceScale.y, tol);
  EXPECT_EQ(pieceMaterial.color, platformColor);
  // A kinematic body would not fall under gravity.
  EXPECT_FALSE(piece.GetComponent<eng::Rigidbody2D>()->isKinematic());

  // The piece is no block: its Player copy and its children go at the end of the frame.
  round.session().Frames(1);
  EXPECT_EQ(piece.GetComponent<Player>(), nullptr);
  EXPECT_EQ(piece.transform().childCount(), 0);
  // Only the block itself is left as a Player, so a search for the player cannot find a piece.
  EXPECT_EQ(round.scene().FindAll<Player>().size(), 1u);
}

// Unrotated: local x lies along world x. A quarter turn (-90) puts local y along +x; a half turn
// puts local x along -x, so the left of the screen is the high-texture end; three quarters put
// local y along -x.
INSTANTIATE_TEST_SUITE_P(
    Turns, Slicing,
    testing::Values(
        SliceCase{
            "UnrotatedCutLeft", 0.0f, 0.3f, {0.7f, 1.0f}, {0.3f, 0.0f}, 0.15f, {0.3f, 1.0f}, {0.0f, 0.0f}, -0.355f},
        SliceCase{
            "UnrotatedCutRight", 0.0f, -0.3f, {0.7f, 1.0f}, {0.0f, 0.0f}, -0.15f, {0.3f, 1.0f}, {0.7f, 0.0f}, 0.355f},
        SliceCase{
            "QuarterTurnCutLeft", -90.0f, 0.3f, {1.0f, 0.7f}, {0.0f, 0.3f}, 0.15f, {1.0f, 0.3f}, {0.0f, 0.0f}, -0.355f},
        SliceCase{
            "HalfTurnCutLeft", -180.0f, 0.3f, {0.7f, 1.0f}, {0.0f, 0.0f}, 0.15f, {0.3f, 1.0f}, {0.7f, 0.0f}, -0.355f},
        SliceCase{
            "HalfTurnCutRight", -180.0f, -0.3f, {0.7f, 1.0f}, {0.3f, 0.0f}, -0.15f, {0.3f, 1.0f}, {0.0f, 0.0f}, 0.355f},
        SliceCase{"ThreeQuarterTurnCutLeft",
                  -270.0f,
                  0.3f,
                  {1.0f, 0.7f},
                  {0.0f, 0.0f},
                  0.15f,
                  {1.0f, 0.3f},
                  {0.0f, 0.7f},
                  -0.355f}),
    [](const testing::TestParamInfo<SliceCase>& info) { return std::string(info.param.name); });

TEST(BlockGeometry, ScaleAlongWorldXFollowsTheTurn) {
  gametest::Round round;
  eng::Transform& t = round.player().transform();
  // At 0 and a half turn the width is local x; at a quarter turn either way it is local y.
  // SetScale must change that side alone: at -90 a scale of 0.7 by 1.0 reads as 1.0 wide and
  // becomes 0.7 by 0.4.
  const struct {
    float rotationZ;
    eng::Vec3 scale;
    float width;
    eng::Vec3 afterSet;  // SetScale(t, 0.4)
  } cases[] = {{0.0f, {0.7f, 1.0f, 1.0f}, 0.7f, {0.4f, 1.0f, 1.0f}},
               {-90.0f, {0.7f, 1.0f, 1.0f}, 1.0f, {0.7f, 0.4f, 1.0f}},
               {-180.0f, {0.6f, 0.8f, 1.0f}, 0.6f, {0.4f, 0.8f, 1.0f}},
               {90.0f, {0.6f, 0.8f, 1.0f}, 0.8f, {0.6f, 0.4f, 1.0f}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotationZ);
    t.setLocalEulerAngles({0.0f, 0.0f, c.rotationZ});
    t.setLocalScale(c.scale);
    EXPECT_NEAR(Player::GetScale(t), c.width, 1e-5f);
    Player::SetScale(t, 0.4f);
    EXPECT_NEAR(t.localScale().x, c.afterSet.x, 1e-6f);
    EXPECT_NEAR(t.localScale().y, c.afterSet.y, 1e-6f);
    EXPECT_NEAR(t.localScale().z, c.afterSet.z, 1e-6f);
  }
  // Half-way through a jump's turn the width blends both sides.
  t.setLocalEulerAngles({0.0f, 0.0f, -45.0f});
  t.setLocalScale({0.6f, 0.8f, 1.0f});
  // At 45 degrees the squared sides weigh one half each: 0.18 + 0.32 = 0.5, whose root is about
  // 0.707. A plain average would give 0.7.
  EXPECT_NEAR(Player::GetScale(t), std::sqrt(0.5f * 0.36f + 0.5f * 0.64f), 1e-5f);
}

TEST(SplitPiece, RemovedOnceHalfAUnitBelowTheView) {
  gametest::Round round;
  round.Start();
  // An offset of 0.4 leaves an overhang, so Slice has something to cut off.
  round.HoldNextAt(0.4f);
  round.player().Slice();
  game::Split* split = round.scene().FindAll<game::Split>().at(0);
  eng::GameObject& piece = split->gameObject();
  // The piece is destroyed in the last step, so its end is checked through this handle and not
  // through the reference.
  const eng::Ref<eng::GameObject> handle(&piece);
  // Hold it still so that only the test moves it.
  piece.GetComponent<eng::Rigidbody2D>()->setKinematic(true);
  round.session().Frames(1);
  const eng::Camera& camera = *eng::Camera::Main(round.scene());
  // Measures from the removal limit, half a unit under the view's lower edge, and reads the camera
  // afresh on each call. With that edge at -5, an extra of -0.01 gives -5.49 and the piece stays;
  // 0.01 gives -5.51 and it goes.
  const auto placeBelowView = [&](float extra) {
    const float bottom = camera.transform().position().y - camera.orthographicSize;
    const eng::Vec3 p = piece.transform().position();
    piece.transform().setPosition({p.x, bottom - 0.5f - extra, p.z});
  };
  placeBelowView(-0.01f);
  round.session().Frames(1);
  ASSERT_TRUE(handle.IsValid());
  placeBelowView(0.01f);
  round.session().Frames(1);
  EXPECT_FALSE(handle.IsValid());
}

}  // namespace
