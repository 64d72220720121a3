// The main scene as built in code: named objects, layers, templates and the geometry that lets the
// first jump land the block on the first platform.
#include <gtest/gtest.h>

#include "content/ContentPaths.h"
#include "content/scene/ContentLoader.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "game/core/Data.h"
#include "game/core/Globals.h"
#include "game/core/Initialization.h"
#include "game/gameplay/Hit.h"
#include "game/gameplay/JumpSource.h"
#include "game/ui/Plus1.h"
#include "game/world/Level.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace {

using game::Globals;

// Position in the component list is what counts here: the registry must be at the front and the
// start-up component at the back. A component added to MainController therefore has to go between
// the two, or this test fails.
TEST(MainScene, TheRegistryWakesFirstAndStartUpLast) {
  gametest::Round round;
  eng::GameObject* controller = round.scene().Find("MainController");
  ASSERT_NE(controller, nullptr);
  const auto& components = controller->components();
  ASSERT_FALSE(components.empty());
  EXPECT_NE(dynamic_cast<game::Globals*>(components.front().get()), nullptr);
  EXPECT_NE(dynamic_cast<game::Initialization*>(components.back().get()), nullptr);
  EXPECT_EQ(controller->GetComponent<game::Initialization>()->gameMenu.Get(), Globals::menu.Get());
}

TEST(MainScene, BlockFloorAndPlatformsSitOnTheirPhysicsLayers) {
  gametest::Round round;
  eng::GameObject* block = round.scene().Find("Player");
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->layer(), 8);
  EXPECT_TRUE(block->GetComponent<eng::Rigidbody2D>()->isKinematic());
  EXPECT_NE(block->GetComponent<eng::BoxCollider2D>(), nullptr);
  EXPECT_NE(block->GetComponent<eng::AudioSource>(), nullptr);
  EXPECT_EQ(Globals::level->floor->layer(), 10);
  EXPECT_NE(Globals::level->floor->GetComponent<eng::BoxCollider2D>(), nullptr);
  // The template is read straight from the level's reference, so these checks cover the source
  // object and not a platform spawned in a round.
  eng::GameObject& platform = *Globals::level->platform_pfb;
  EXPECT_TRUE(platform.isTemplate());
  EXPECT_EQ(platform.layer(), 10);
  EXPECT_TRUE(platform.GetComponent<eng::Rigidbody2D>()->isKinematic());
  EXPECT_NE(platform.GetComponent<eng::AudioSource>(), nullptr);
  const game::Platform& slide = *platform.GetComponent<game::Platform>();
  EXPECT_FALSE(slide.isEven);
  EXPECT_TRUE(slide.isMoving);
  // A frame moves the platform well within the perfect window (0.05 wide).
  EXPECT_GT(slide.speed, 0.0f);
  // Dividing by 60 turns units per second into the travel of one frame at 60 frames a second. The
  // bound holds for a speed below 3, since 3 / 60 = 0.05.
  EXPECT_LT(slide.speed / 60.0f, 0.05f);
  EXPECT_EQ(platform.transform().localScale(), eng::Vec3(1.0f));
}

TEST(MainScene, TheBlockStandsOnTheFloorAndTheFirstJumpLandsOnTheFirstPlatform) {
  gametest::Round round;
  const eng::Transform& block = round.scene().Find("Player")->transform();
  const eng::Transform& floor = Globals::level->floor->transform();
  // Positions are centres, so half the vertical scale is taken from the block and added to the
  // floor to compare the edges that touch.
  EXPECT_FLOAT_EQ(block.position().y - block.localScale().y * 0.5f, floor.position().y + floor.localScale().y * 0.5f);
  round.Start();
  game::Platform& first = round.next();
  // A centre at 0.5 with a half height of 0.5 puts the platform's underside at 0, level with the
  // top of the waiting block.
  EXPECT_FLOAT_EQ(first.transform().position().y, 0.5f);
  // The platform slides just above the block.
  EXPECT_FLOAT_EQ(first.transform().position().y - 0.5f, block.position().y + block.localScale().y * 0.5f);
  // The height comparison has to come before this landing, because `block` refers to the live
  // transform and moves with the jump. A centred landing returns 2 points.
  EXPECT_EQ(round.LandAt(0.0f), 2);
  // The platform's top is at 0.5 + 0.5 = 1.0, and the block's half height of 0.5 puts its centre
  // at 1.5.
  EXPECT_FLOAT_EQ(round.player().transform().position().y, 1.5f);
  // The block and the first platform fit in the view with the camera at rest.
  round.session().Frames(120);
  const eng::Camera& camera = *Globals::cc->cam;
  // The orthographic size is half the view's height, so subtracting it from the camera's centre
  // gives the bottom edge. That edge must lie below 1.0, where the landed block's underside rests.
  const float bottom = camera.transform().position().y - camera.orthographicSize;
  EXPECT_LT(bottom, 1.0f);
  // The upper edge of the view has to clear the top of the waiting platform, which is its centre
  // plus 0.5.
  EXPECT_GT(camera.transform().position().y + camera.orthographicSize, round.next().transform().position().y + 0.5f);
}

TEST(MainScene, TheHopCurveStartsAndEndsAtZeroAndStaysFlatAfterTheEnd) {
  gametest::Round round;
  const eng::AnimationCurve& hop = round.player().jumpCurve;
  EXPECT_FLOAT_EQ(hop.Evaluate(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(hop.Evaluate(1.0f), 0.0f);
  // A time past the last key must give the end value, without extrapolating or wrapping round, so
  // a jump time that oversteps 1 still reads as no height.
  EXPECT_FLOAT_EQ(hop.Evaluate(1.07f), 0.0f);
  // The middle and quarter points pin the shape between the two zeros. A parabola t(1 - t), for
  // example, gives 0.25 at the middle and 0.1875 at the quarter, which passes both checks.
  EXPECT_NEAR(hop.Evaluate(0.5f), 0.25f, 1e-6f);
  EXPECT_GT(hop.Evaluate(0.25f), 0.1f);
  EXPECT_EQ(round.player().jumpSrc->clip.size(), 1u);
}

TEST(MainScene, TheInitialLookIsTheFirstTheme) {
  gametest::Round round;
  // One frame runs before the materials are compared, so the checks see the look as it stands
  // after the scene's first update.
  round.session().Frames(1);
  const game::LevelTheme& theme = Globals::data->levelTheme[0];
  // Takes a component and looks up the renderer on the same object. The object must have one,
  // since the pointer is used without a test.
  auto material = [](const eng::Component& c) -> const eng::Material& {
    return c.GetComponent<eng::Renderer>()->material();
  };
  EXPECT_EQ(material(*Globals::player).mainTexture, theme.player);
  EXPECT_EQ(material(*Globals::player).GetTexture("_MaskTex"), theme.playerMask);
  EXPECT_EQ(material(*Globals::level->firstBgElem).mainTexture, theme.bg);
  EXPECT_EQ(Globals::level->floor->GetComponent<eng::Renderer>()->material().mainTexture, theme.floor);
  // The theme has to reach the templates for the platform and the landing effect as well as the
  // objects already in the scene.
  EXPECT_EQ(Globals::level->platform_pfb->GetComponent<eng::Renderer>()->material().mainTexture, theme.platform);
  EXPECT_EQ(Globals::data->hit->GetComponent<eng::AudioSource>()->clip, theme.soundSet.hit);
  EXPECT_EQ(Globals::player->jumpSrc->clip.at(0), theme.soundSet.jump);
  EXPECT_FLOAT_EQ(Globals::level->bgContainer->transform().position().z, 12.0f);  // one panel stacked
}

TEST(MainScene, TemplatesCarryTheirComponents) {
  gametest::Round round;
  eng::GameObject& hit = *Globals::data->hit;
  EXPECT_TRUE(hit.isTemplate());
  const game::Hit& effect = *hit.GetComponent<game::Hit>();
  // The three sprite references are tested together, before the middle one is followed on the next
  // line.
  EXPECT_TRUE(effect.midSprite && effect.leftSprite && effect.rightSprite);
  EXPECT_NE(effect.midSprite->sprite(), nullptr);
  for (eng::GameObject* label : {Globals::data->plus1effect.Get(), Globals::data->plus1effectBig.Get()}) {
    // A fatal check is used because the label is dereferenced right after it. A null label ends
    // the whole test, not just this pass of the loop.
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isTemplate());
    EXPECT_NE(label->GetComponent<game::Plus1>(), nullptr);
    EXPECT_NE(label->GetComponent<eng::Text>(), nullptr);
  }
  // As shown: the small label is drawn at 0.35 of its template's size.
  EXPECT_GT(Globals::data->plus1effectBig->GetComponent<eng::Text>()->fontSize,
            Globals::data->plus1effect->GetComponent<eng::Text>()->fontSize * 0.35f);
  EXPECT_NE(Globals::data->snd_buySuccess, nullptr);
  EXPECT_NE(Globals::data->snd_buyError, nullptr);
}

// Textures repeat: a glow part sampled up to its very edge blends in the texels of the opposite
// edge, and the caps' bright inner column then shows as a thin line beyond the bar's ends.
TEST(MainScene, TheLandingGlowSamplesOnlyInsideItsTextures) {
  gametest::Round round;
  const game::Hit& effect = *Globals::data->hit->GetComponent<game::Hit>();
  for (const eng::SpriteRenderer* part : {effect.midSprite.Get(), effect.leftSprite.Get(), effect.rightSprite.Get()}) {
    ASSERT_NE(part, nullptr);
    const eng::Material& m = part->material();
    ASSERT_NE(m.mainTexture, nullptr);
    SCOPED_TRACE(m.mainTexture->name());
    // Offset and scale are fractions of the texture, so multiplying by its size gives texel units,
    // in which the half-texel rule below is easy to state.
    const eng::Vec2 texels{static_cast<float>(m.mainTexture->width()), static_cast<float>(m.mainTexture->height())};
    // With a width of one texel the horizontal range would shrink to the single point 0.5, so a
    // real width is required first.
    ASSERT_GT(texels.x, 1.0f) << "the generated sprite is read";
    const eng::Vec2 low = m.mainTextureOffset * texels;
    const eng::Vec2 high = (m.mainTextureOffset + m.mainTextureScale) * texels;
    // Linear filtering at a texel's centre takes nothing from its neighbours, so sampling must
    // stay half a texel inside each edge. For a width of 64, that means 0.5 to 63.5. The 1e-4
    // allows for float rounding when the fractions are multiplied back.
    EXPECT_GE(low.x, 0.5f - 1e-4f);
    EXPECT_GE(low.y, 0.5f - 1e-4f);
    EXPECT_LE(high.x, texels.x - 0.5f + 1e-4f);
    EXPECT_LE(high.y, texels.y - 0.5f + 1e-4f);
  }
}

TEST(MainScene, LabelsSpeakRussianOnRussianUkrainianAndBelarusianDevices) {
  eng::Log log;
  log.SetEcho(false);
  // The expected words come from the content files themselves, so rewording the label there
  // doesn't break this test.
  const content::GameContent data = content::ContentLoader(content::ContentPaths::Default(), log).LoadAll();
  const content::TextRecord& play = data.texts.at("play");
  // If both texts were equal, the loop below would pass whichever language was picked.
  ASSERT_NE(play.rus, play.eng);
  struct Case {
    const char* language;
    bool russian;
  };
  // French stands for a language with no text of its own in this test and must fall back to
  // English.
  for (const Case& c : {Case{"ru", true}, Case{"uk", true}, Case{"be", true}, Case{"en", false}, Case{"fr", false}}) {
    gametest::Round round(gametest::InLanguage(c.language));
    eng::GameObject* label = round.scene().Find("Canvas/scr_main/PlayLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<eng::Text>()->text(), c.russian ? play.rus : play.eng) << c.language;
  }
}

}  // namespace
