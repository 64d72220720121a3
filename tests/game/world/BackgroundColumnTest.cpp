// The background column: growth after landings, the distance rule, panel sizes and the reset.
#include <gtest/gtest.h>

#include <set>

#include "engine/render/Renderer.h"
#include "game/core/Data.h"
#include "game/core/Globals.h"
#include "game/world/BgElement.h"
#include "game/world/Level.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace {

using game::BgElement;
using game::Globals;

// Drives the background column through a fixture round and checks how it grows when the block
// lands, shrinks with distance and starts over on reset. The tests first run a frame or start the
// round, because the second panel is stacked only then and `lastBgElem` is dereferenced soon
// after. They then set heights by hand, call the level or run frames, and read the outcome from
// the panel links, the count in the scene and the materials. `Globals::level` and
// `BgElement::nearest` are shared state, so they are read only once a round exists.
size_t PanelCount(gametest::Round& round) { return round.scene().FindAll<BgElement>().size(); }

// The level stacks its second panel before its first frame.
void FirstFrame(gametest::Round& round) { round.session().Frames(1); }

// Only the height changes; x and z are kept, so the outcome depends on how high the block is and
// not on where it stands.
void PlaceBlock(gametest::Round& round, float y) {
  const eng::Vec3 p = round.player().transform().position();
  round.player().transform().setPosition({p.x, y, p.z});
}

// The newest panel moved so that its lower edge lies at `lowerEdge`, with height 10.
BgElement& NewestWithLowerEdgeAt(float lowerEdge) {
  BgElement& newest = *Globals::level->lastBgElem;
  // The fixed height replaces the random one from 10 to 19, which makes the lower edge computable.
  newest.transform().setLocalScale({30.0f, 10.0f, 1.0f});
  const eng::Vec3 p = newest.transform().position();
  // The position is the panel's centre, so half the height of 10 is added: a lower edge of 15 puts
  // the centre at 20.
  newest.transform().setPosition({p.x, lowerEdge + 5.0f, p.z});
  return newest;
}

TEST(BackgroundColumn, StartsWithTheBottomPanelAndOneStackedOnIt) {
  gametest::Round round;
  EXPECT_EQ(PanelCount(round), 1u);
  FirstFrame(round);
  ASSERT_EQ(PanelCount(round), 2u);
  BgElement& bottom = *Globals::level->firstBgElem;
  BgElement& top = *Globals::level->lastBgElem;
  EXPECT_TRUE(bottom.isFirst());
  EXPECT_FALSE(top.isFirst());
  EXPECT_EQ(bottom.next.Get(), &top);
  EXPECT_EQ(top.prev.Get(), &bottom);
  // The ends of the chain link to themselves and are not null, so a walk along the panels has to
  // stop when a link returns the same panel.
  EXPECT_EQ(bottom.prev.Get(), &bottom);
  EXPECT_EQ(top.next.Get(), &top);
  EXPECT_EQ(BgElement::nearest.Get(), &bottom);
  // This compares pointers: the new panel shares the `nextColors` set itself, while the bottom
  // panel below has a set separate from `firstColors`.
  EXPECT_EQ(top.colors, Globals::nextColors);
  EXPECT_NE(bottom.colors, Globals::firstColors);
  EXPECT_EQ(top.gameObject().name(), "BgElem");
  // The new panel overlaps the bottom one by a unit.
  const float h = top.transform().localScale().y;
  EXPECT_FLOAT_EQ(top.transform().position().y,
                  bottom.transform().position().y + bottom.transform().localScale().y * 0.5f + h * 0.5f - 1.0f);
}

TEST(BackgroundColumn, ALandingExactlyThreeAboveTheNewestLowerEdgeAddsAPanel) {
  // Growth needs t at or below zero. 18 gives exactly 0 and 30 gives -2, so both add a panel;
  // 17.99 gives about 0.002 and 0 gives 3, so neither does.
  struct Case {
    float blockY;
    bool grows;
  };
  // Lower edge at 15: t = (15 + 3 - y) / 6.
  for (const Case& c : {Case{18.0f, true}, Case{30.0f, true}, Case{17.99f, false}, Case{0.0f, false}}) {
    gametest::Round round;
    round.Start();
    BgElement& newest = NewestWithLowerEdgeAt(15.0f);
    EXPECT_FLOAT_EQ(game::Level::ClimbFactor(newest, 18.0f), 0.0f);
    PlaceBlock(round, c.blockY);
    // Counted after the start of the round, so that only panels added by the landing itself make a
    // difference.
    const size_t before = PanelCount(round);
    round.player().SetNextPlatform();
    EXPECT_EQ(PanelCount(round), before + (c.grows ? 1u : 0u)) << c.blockY;
    EXPECT_EQ(Globals::level->lastBgElem.Get() != &newest, c.grows) << c.blockY;
  }
}

TEST(BackgroundColumn, NewPlatformsBlendFromThePanelBelowToTheNewest) {
  const eng::Color below{0.2f, 0.4f, 0.6f, 1.0f};
  const eng::Color newestColour{1.0f, 0.0f, 0.0f, 1.0f};
  struct Case {
    float blockY;  // lower edge at 15: t = (18 - y) / 6
    float t;
  };
  // The blend is clamped at both ends: y = 0 gives t = 3, shown as 1, and y = 40 gives about
  // -3.67, shown as 0. At y = 15 the halves mix to (0.6, 0.2, 0.3).
  for (const Case& c : {Case{0.0f, 1.0f}, Case{12.0f, 1.0f}, Case{15.0f, 0.5f}, Case{18.0f, 0.0f}, Case{40.0f, 0.0f}}) {
    gametest::Round round;
    round.Start();
    BgElement& newest = NewestWithLowerEdgeAt(15.0f);
    // The two panels must hold different colour sets here; with a shared one the next write would
    // replace this one.
    newest.colors->platform = newestColour;
    newest.prev->colors->platform = below;
    PlaceBlock(round, c.blockY);
    round.player().SetNextPlatform();
    const eng::Color shown = round.player().nextPlatform->GetComponent<eng::Renderer>()->material().color;
    // The blend starts at the newest panel, so t = 0 shows its colour. At 18 and 40 the landing
    // also adds a panel, yet the platform still takes the colour of the panel that was newest
    // before it.
    const eng::Color expected = eng::Lerp(newestColour, below, c.t);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(shown[i], expected[i]) << "block y " << c.blockY << " channel " << i;
  }
}

TEST(BackgroundColumn, PanelsExactlyOneHundredBelowStayAndFartherOnesGo) {
  gametest::Round round;
  FirstFrame(round);
  BgElement& bottom = *Globals::level->firstBgElem;
  BgElement& second = *Globals::level->lastBgElem;
  const eng::Vec3 p = second.transform().position();
  // With the centre at 0.5, a block at 100.5 is exactly 100 above, and both numbers are exact in a
  // float, so the bound itself is tested.
  second.transform().setPosition({p.x, 0.5f, p.z});

  PlaceBlock(round, 100.5f);
  round.session().Frames(1);
  ASSERT_TRUE(Globals::level->lastBgElem.IsValid());
  EXPECT_EQ(PanelCount(round), 2u);

  PlaceBlock(round, 100.51f);
  round.session().Frames(1);
  // The handle is not moved back to the bottom panel when the newest one goes. It turns invalid,
  // so it has to be checked before use.
  EXPECT_FALSE(Globals::level->lastBgElem.IsValid());
  EXPECT_EQ(PanelCount(round), 1u);

  // The bottom panel stays, however far the block climbs.
  PlaceBlock(round, 1.0e6f);
  round.session().Frames(3);
  EXPECT_EQ(PanelCount(round), 1u);
  EXPECT_EQ(Globals::level->firstBgElem.Get(), &bottom);
}

// A panel reads its height again only after it or the container above it has moved: either move
// is seen in the very next frame.
TEST(BackgroundColumn, APanelMovedDownByItselfOrWithTheColumnGoesAtOnce) {
  for (const bool moveColumn : {false, true}) {
    gametest::Round round;
    FirstFrame(round);
    BgElement& second = *Globals::level->lastBgElem;
    const eng::Vec3 p = second.transform().position();
    second.transform().setPosition({p.x, 0.5f, p.z});
    PlaceBlock(round, 90.0f);
    // Several frames at a distance of 89.5 let the panel settle with a height it has already read;
    // the move below must then make it read again.
    round.session().Frames(3);
    ASSERT_EQ(PanelCount(round), 2u) << moveColumn;
    eng::Transform& moved = moveColumn ? Globals::level->bgContainer->transform() : second.transform();
    // From 89.5 a drop of more than 10.5 is needed to pass the limit of 100, and 10.6 is just
    // beyond it.
    moved.Translate({0.0f, -10.6f, 0.0f});
    round.session().Frames(1);
    EXPECT_EQ(PanelCount(round), 1u) << moveColumn;
  }
}

TEST(BackgroundColumn, PanelHeightsAreWholeNumbersFromTenToNineteenAndTiltsStayWithinTenDegrees) {
  gametest::Round round;
  FirstFrame(round);
  std::set<int> heights;
  // Enough draws to meet each of the ten heights: if they are equally likely, the chance of
  // missing one in 300 is far below one in a billion.
  for (int i = 0; i < 300; ++i) {
    BgElement& before = *Globals::level->lastBgElem;
    // Position and height are copied before the call, because creating a panel pushes the old one
    // back in depth.
    const eng::Vec3 oldPosition = before.transform().position();
    const float oldHeight = before.transform().localScale().y;
    Globals::level->CreateBgElement();
    BgElement& made = *Globals::level->lastBgElem;
    ASSERT_NE(&made, &before);
    const eng::Transform& t = made.transform();
    const float h = t.localScale().y;
    ASSERT_EQ(h, static_cast<float>(static_cast<int>(h)));
    heights.insert(static_cast<int>(h));
    EXPECT_EQ(t.localScale().x, 30.0f);
    float tilt = t.localEulerAngles().z;
    // Euler angles can come back as 0 to 360, so a tilt of -10 reads as 350 and is brought back to
    // -10 before the comparison.
    if (tilt > 180.0f) tilt -= 360.0f;
    EXPECT_LE(std::abs(tilt), 10.0f + 1e-4f);
    // Stacked one unit into the old top; the new panel takes the old one's depth, the old recedes.
    EXPECT_FLOAT_EQ(t.position().y, oldPosition.y + oldHeight * 0.5f + h * 0.5f - 1.0f);
    EXPECT_FLOAT_EQ(t.position().z, oldPosition.z);
    EXPECT_FLOAT_EQ(before.transform().position().z, oldPosition.z + 2.0f);
    EXPECT_EQ(made.prev.Get(), &before);
    EXPECT_EQ(before.next.Get(), &made);
    const eng::Material& m = made.GetComponent<eng::Renderer>()->material();
    // The texture repeats once per two units in both directions: the width of 30 gives 15, and a
    // height of 14 gives 7.
    EXPECT_EQ(m.mainTextureScale, eng::Vec2(15.0f, h * 0.5f));
    EXPECT_EQ(m.color, Globals::nextColors->gradient[0]);
    EXPECT_EQ(m.GetColor("_Color2"), Globals::nextColors->gradient[1]);
  }
  EXPECT_EQ(*heights.begin(), 10);
  EXPECT_EQ(*heights.rbegin(), 19);
  // Ten different whole numbers between 10 and 19 leave no gap.
  EXPECT_EQ(heights.size(), 10u);
}

TEST(BackgroundColumn, AThemeWithoutABackgroundMaskKeepsTheClonedMask) {
  gametest::Round round;
  FirstFrame(round);
  BgElement& last = *Globals::level->lastBgElem;
  const eng::TexturePtr inherited = last.GetComponent<eng::Renderer>()->material().GetTexture("_MaskTex");
  ASSERT_NE(inherited, nullptr);
  // The theme in use is edited in place before the next panel is made. A null mask is skipped
  // here, whereas `ChangeTheme` clears the mask of existing objects.
  Globals::data->levelTheme[static_cast<size_t>(Globals::themeID)].bgMask = nullptr;
  Globals::level->CreateBgElement();
  const eng::Material& m = Globals::level->lastBgElem->GetComponent<eng::Renderer>()->material();
  EXPECT_EQ(m.GetTexture("_MaskTex"), inherited);
  EXPECT_EQ(m.mainTexture, Globals::data->levelTheme[static_cast<size_t>(Globals::themeID)].bg);
}

TEST(BackgroundColumn, ResetLeavesTheBottomPanelAndOneNewPanel) {
  gametest::Round round;
  FirstFrame(round);
  for (int i = 0; i < 4; ++i) Globals::level->CreateBgElement();
  // The bottom panel, the one stacked at the first frame and the four made here.
  ASSERT_EQ(PanelCount(round), 6u);
  BgElement& bottom = *Globals::level->firstBgElem;
  Globals::level->Reset();
  // The new panel and its links are in place as soon as `Reset` returns, without waiting for a
  // frame.
  BgElement& fresh = *Globals::level->lastBgElem;
  EXPECT_NE(&fresh, &bottom);
  EXPECT_EQ(bottom.next.Get(), &fresh);
  EXPECT_EQ(fresh.prev.Get(), &bottom);
  EXPECT_EQ(BgElement::nearest.Get(), &bottom);
  EXPECT_FLOAT_EQ(Globals::level->bgContainer->transform().position().z, 10.0f);
  // Destroyed objects leave the scene at the end of a frame, so the count is taken only after one
  // has run.
  round.session().Frames(1);
  EXPECT_EQ(PanelCount(round), 2u);
  EXPECT_TRUE(Globals::level->firstBgElem.IsValid());
  EXPECT_TRUE(Globals::level->lastBgElem.IsValid());
}

TEST(BackgroundColumn, GetNearestPicksTheClosestPanelToTheBlock) {
  gametest::Round round;
  FirstFrame(round);
  BgElement& bottom = *Globals::level->firstBgElem;
  BgElement& top = *Globals::level->lastBgElem;
  // collection holds the panels that existed when the latest one woke: both.
  PlaceBlock(round, top.transform().position().y);
  // The block sits at the centre of the top panel, a distance of zero in height, so the answer
  // must change from the bottom panel that was nearest at the start.
  EXPECT_EQ(BgElement::GetNearest(), &top);
  PlaceBlock(round, bottom.transform().position().y);
  EXPECT_EQ(BgElement::GetNearest(), &bottom);
  EXPECT_EQ(BgElement::nearest.Get(), &bottom);
}

}  // namespace
