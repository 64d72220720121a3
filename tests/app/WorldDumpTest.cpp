// [App][Dump] The dump's "world" key agrees with the scene: one shadow frame of nine tiles per
// shadowed object (the tiles never count as objects), every dust speck, the glow's blur state.
#include <gtest/gtest.h>

#include "app/StateDump.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace {

TEST(WorldDump, CountsShadowsDustAndBlurAsTheSceneHasThem) {
  gametest::Round round;
  round.Start();
  round.LandAt(0.3f);  // a piece falls: block, two platforms and the piece carry shadows
  round.session().Frames(2);
  const nlohmann::json dump = app::DumpState(round.engine());
  const nlohmann::json& world = dump.at("world");
  const int shadowed = dump.at("objects").value("MaterialShadow", 0);
  EXPECT_GE(shadowed, 4);
  EXPECT_EQ(world.at("shadowFrames").get<int>(), shadowed);
  EXPECT_EQ(world.at("shadowTiles").get<int>(), 9 * shadowed);
  const nlohmann::json& block = world.at("playerShadow");
  ASSERT_TRUE(block.is_object());
  EXPECT_NEAR(block.at("position")[2].get<float>(), 1.0f, 1e-5f) << "one unit behind the block";
  EXPECT_GT(block.at("border").get<float>(), 0.0f);
  // Hidden tiles stay out of the object counts: sprites are the dust specks and the glow only.
  EXPECT_EQ(dump.at("objects").value("SpriteRenderer", 0), 24 + dump.at("objects").value("BlurEffect", 0));
  EXPECT_EQ(world.at("dust").at("specks").get<int>(), 24);
  EXPECT_GE(world.at("dust").at("placements").get<int>(), 24);
  ASSERT_EQ(world.at("blur").size(), 0u) << "the glow is hidden during a round";
  round.LandAt(5.0f);
  round.RunUntilMenu();
  round.session().Frames(1);
  const nlohmann::json menu = app::DumpState(round.engine()).at("world");
  ASSERT_EQ(menu.at("blur").size(), 1u);
  EXPECT_EQ(menu["blur"][0].at("path"), "Main Camera/Glow/GlowSprite");
  EXPECT_EQ(menu["blur"][0].at("source"), "sprite_glow.png");
  EXPECT_EQ(menu["blur"][0].at("gpuBlurs"), 0);
  EXPECT_GT(menu["blur"][0].at("blurs").get<int>(), 0);
  EXPECT_EQ(menu.at("shadowFrames"), 1);
}

}  // namespace
