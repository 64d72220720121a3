// Palettes on panels, block and floor, and the theme switch.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/render/Renderer.h"
#include "engine/store/PreferencesStore.h"
#include "game/core/Data.h"
#include "game/core/Globals.h"
#include "game/gameplay/JumpSource.h"
#include "game/world/BgElement.h"
#include "game/world/Level.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace {

using game::Colors;
using game::Globals;

// Checks how palettes and themes travel from `Globals::data` through the level's methods to the
// materials of the block, panels and floor. The tests run one frame so that the second panel
// exists, call a level method directly and then read the materials, the colour sets in `Globals`
// or the sound clips. These helpers look the material up anew on each call, so a check sees the
// state after the latest change. Some tests edit the palette or theme data first, and that must
// happen before the call that reads it.
eng::Material& MaterialOf(const eng::Component& c) { return c.GetComponent<eng::Renderer>()->material(); }
eng::Material& BottomPanel() { return MaterialOf(*Globals::level->firstBgElem); }
eng::Material& Block() { return MaterialOf(*Globals::player); }
eng::Material& Floor() { return Globals::level->floor->GetComponent<eng::Renderer>()->material(); }

// Each part of the set puts `base` in a different channel: red and green for the gradient, blue
// for the block. Swapped parts therefore show up as wrong colours.
Colors MakeSet(float base) {
  Colors c;
  c.gradient = {eng::Color(base, 0.0f, 0.0f, 1.0f), eng::Color(0.0f, base, 0.0f, 1.0f)};
  c.player = eng::Color(0.0f, 0.0f, base, 1.0f);
  c.platform = c.player;
  return c;
}

// Channels are compared one by one with float tolerance, since blended values carry rounding;
// `what` tells which surface and which case failed.
void ExpectColour(const eng::Color& actual, const eng::Color& expected, const std::string& what) {
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << what << " channel " << i;
}

TEST(ColourSchemes, ColorsLerpShowsTheSourceBelowZeroTheDestinationAboveOneAndTheFloorAlwaysAtTheDestination) {
  gametest::Round round;
  round.session().Frames(1);
  const Colors src = MakeSet(0.2f);
  const Colors dest = MakeSet(0.8f);
  struct Case {
    float t;
    float k;  // the clamped blend
  };
  // Values outside 0 to 1 must act like the nearest end. At t = 0.25 the panel's red is 0.2 + 0.25
  // * 0.6 = 0.35.
  for (const Case& c : {Case{-3.0f, 0.0f}, Case{0.0f, 0.0f}, Case{0.25f, 0.25f}, Case{1.0f, 1.0f}, Case{7.0f, 1.0f}}) {
    Globals::level->ColorsLerp(src, dest, c.t);
    const std::string at = "t " + std::to_string(c.t);
    ExpectColour(BottomPanel().color, eng::Lerp(src.gradient[0], dest.gradient[0], c.k), at + " panel");
    ExpectColour(BottomPanel().GetColor("_Color2"), eng::Lerp(src.gradient[1], dest.gradient[1], c.k), at + " panel 2");
    ExpectColour(Block().color, eng::Lerp(src.player, dest.player, c.k), at + " block");
    // The floor does not blend: even at t = -3, where the panel shows the source, it has the
    // destination's second gradient colour, green at 0.8.
    ExpectColour(Floor().color, dest.gradient[1], at + " floor");
  }
  // The sets themselves are untouched.
  ExpectColour(src.gradient[0], MakeSet(0.2f).gradient[0], "src");
}

TEST(ColourSchemes, TheOpeningPaletteReachesBlockBottomPanelFloorAndAllSets) {
  gametest::Round round;
  round.session().Frames(1);
  ASSERT_TRUE(round.engine().log().Lines().size() > 0);
  bool logged = false;
  // `rfind` with position 0 can match only at the start of the line, so this is a prefix test. The
  // number that follows is left open because the opening palette is drawn at random.
  for (const auto& line : round.engine().log().Lines()) logged = logged || line.text.rfind("Scheme Number: ", 0) == 0;
  EXPECT_TRUE(logged);
  // Palette 0 reduced to one block colour makes every draw predictable.
  game::ColorScheme& palette = Globals::data->colorScheme[0];
  // With a single entry left, the random choice of a block colour has one possible result.
  palette.player.resize(1);
  Globals::level->RandomColorScheme(0);
  EXPECT_TRUE(round.engine().log().Contains("Scheme Number: 0"));
  const eng::Color block = palette.player[0];
  ExpectColour(Block().color, block, "block");
  ExpectColour(BottomPanel().color, palette.gradient[0], "panel");
  ExpectColour(BottomPanel().GetColor("_Color2"), palette.gradient[1], "panel 2");
  ExpectColour(Floor().color, palette.gradient[1], "floor");
  // The three sets must agree in value, so that later blends start from the colours already on
  // screen.
  for (const Colors* set :
       {Globals::firstColors.get(), Globals::nextColors.get(), Globals::level->firstBgElem->colors.get()}) {
    ExpectColour(set->gradient[0], palette.gradient[0], "gradient 0");
    ExpectColour(set->gradient[1], palette.gradient[1], "gradient 1");
    ExpectColour(set->player, block, "player");
    ExpectColour(set->platform, block, "platform");
  }
}

TEST(ColourSchemes, NextColorsIsAFreshSetAndOldHoldersKeepTheirs) {
  gametest::Round round;
  round.session().Frames(1);
  // `before` keeps the old set alive by pointer and `copy` keeps its values. Together they show
  // that a new set was made and the old one was not written to; panels share these sets, so a
  // write in place would change theirs too.
  const game::ColorsPtr before = Globals::nextColors;
  const Colors copy = *before;
  Globals::data->colorScheme[0].player.resize(1);
  Globals::level->RandomNextColors(0);
  EXPECT_TRUE(round.engine().log().Contains("Next Color Scheme - 0"));
  ASSERT_NE(Globals::nextColors, before);
  EXPECT_EQ(Globals::nextColors->gradient.size(), 2u);
  ExpectColour(Globals::nextColors->player, Globals::data->colorScheme[0].player[0], "player");
  ExpectColour(Globals::nextColors->platform, Globals::nextColors->player, "platform");
  ExpectColour(before->gradient[0], copy.gradient[0], "old set");

  Globals::level->SetCurrentColors();
  ExpectColour(Globals::currentColors->player, Globals::nextColors->player, "current");
  // The values are equal but the object is separate, so a later change to one set does not reach
  // the other.
  EXPECT_NE(Globals::currentColors, Globals::nextColors);
  // One call updates two sets: `firstColors` and the one held by the bottom panel.
  Globals::level->SetFirstColors();
  ExpectColour(Globals::firstColors->gradient[1], Globals::nextColors->gradient[1], "first");
  ExpectColour(Globals::level->firstBgElem->colors->player, Globals::nextColors->player, "bottom set");
  EXPECT_NE(Globals::level->firstBgElem->colors, Globals::nextColors);
}

TEST(Themes, ChangeThemeTexturesWhatExistsAndRemembersTheChoice) {
  gametest::Round round;
  round.session().Frames(1);
  const game::LevelTheme& theme = Globals::data->levelTheme[4];
  Globals::level->ChangeTheme(4);
  EXPECT_EQ(Globals::themeID, 4);
  EXPECT_EQ(round.engine().prefs()->GetInt("LastTheme"), 4);
  EXPECT_EQ(Block().mainTexture, theme.player);
  EXPECT_EQ(Block().GetTexture("_MaskTex"), theme.playerMask);
  EXPECT_EQ(BottomPanel().mainTexture, theme.bg);
  // The newest panel is checked as well as the bottom one, because the switch has to reach panels
  // that already exist.
  EXPECT_EQ(MaterialOf(*Globals::level->lastBgElem).GetTexture("_MaskTex"), theme.bgMask);
  EXPECT_EQ(Floor().mainTexture, theme.floor);
  EXPECT_EQ(Floor().GetTexture("_MaskTex"), theme.floorMask);
  EXPECT_EQ(Globals::player->jumpSrc->clip.at(0), theme.soundSet.jump);
  EXPECT_EQ(Globals::data->hit->GetComponent<eng::AudioSource>()->clip, theme.soundSet.hit);
}

TEST(Themes, AThemeWithoutSoundsKeepsTheEarlierOnesAndOneWithoutMasksRemovesThem) {
  gametest::Round round;
  round.session().Frames(1);
  // This switch puts known sounds in place, so that the checks below can tell kept clips from
  // replaced ones.
  Globals::level->ChangeTheme(2);
  game::LevelTheme& bare = Globals::data->levelTheme[5];
  bare.soundSet.jump = nullptr;
  bare.soundSet.hit = nullptr;
  // The theme is stripped before it is applied, since `ChangeTheme` reads it at the moment of the
  // call.
  bare.playerMask = bare.bgMask = bare.floorMask = nullptr;
  Globals::level->ChangeTheme(5);
  EXPECT_EQ(Globals::player->jumpSrc->clip.at(0), Globals::data->levelTheme[2].soundSet.jump);
  EXPECT_EQ(Globals::data->hit->GetComponent<eng::AudioSource>()->clip, Globals::data->levelTheme[2].soundSet.hit);
  // Null means different things by kind: a missing sound leaves the earlier clip, while a missing
  // mask is written through and removes the one from theme 2.
  EXPECT_EQ(Block().GetTexture("_MaskTex"), nullptr);
  EXPECT_EQ(BottomPanel().GetTexture("_MaskTex"), nullptr);
  EXPECT_EQ(MaterialOf(*Globals::level->lastBgElem).GetTexture("_MaskTex"), nullptr);
  EXPECT_EQ(Floor().GetTexture("_MaskTex"), nullptr);
  // The main texture still changes, so the missing parts do not stop the rest of the switch.
  EXPECT_EQ(Block().mainTexture, bare.player);
}

}  // namespace
