// Platforms: start side, slide, straight glide after a miss, removal below the view, widening.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Random.h"
#include "game/core/Data.h"
#include "game/core/Sys.h"
#include "game/world/Level.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace {

using game::Globals;
using game::Platform;

// Plays rounds on the real scene and checks how the platform ahead of the block slides, is removed
// and widens. Each test builds a Round, calls Start, takes the platform from next() and then steps
// frames by hand, looking at its transform between them. The two helpers read the camera through
// Globals::cc, so they need a living Round. Sideways travel is measured from the camera's x and
// removal from its y.
float CameraX() { return Globals::cc->cam->transform().position().x; }
float CameraY() { return Globals::cc->cam->transform().position().y; }

TEST(PlatformSlide, StartSideFollowsTheRandomDraw) {
  gametest::Round round;
  round.Start();
  Platform& p = round.next();
  // Half the world width plus half the platform's width puts the platform's inner edge exactly on
  // the edge of the view. With a world width of 5 and a platform 1 wide the centre starts at 3,
  // covering 2.5 to 3.5.
  const float amp = Globals::cc->worldWidth * 0.5f + p.transform().localScale().x * 0.5f;
  int right = 0;
  for (int i = 0; i < 40; ++i) {
    // A copy of the generator: drawing from it leaves the engine's own state alone, so Config gets
    // the same value.
    eng::Random preview = round.engine().random();  // the draw Config is about to make
    const int sign = game::Sys::SignOfDraw(preview.Value());
    p.Config();
    EXPECT_FLOAT_EQ(p.GetAmp(), amp);
    EXPECT_EQ(p.GetOffset(), amp * static_cast<float>(sign));
    EXPECT_EQ(p.transform().position().x, p.GetOffset());
    // No frame runs inside this loop, so the clock stands still and each Config must restart the
    // timer at that same time.
    EXPECT_EQ(p.GetTimer(), round.now());
    right += sign > 0;
  }
  // Of 40 draws, 6 to 34 may fall on the right. The limits are wide enough for chance but catch a
  // start side that hardly changes.
  EXPECT_GT(right, 5);
  EXPECT_LT(right, 35);
}

TEST(PlatformSlide, RunsBackAndForthJustOutsideTheViewAndIsPredictable) {
  gametest::Round round;
  round.Start();
  Platform& p = round.next();
  ASSERT_TRUE(p.isMoving);
  ASSERT_GT(p.speed, 0.0f);
  const float amp = p.GetAmp();
  // The same step goes into the prediction and into Frames; with two different steps the positions
  // could not agree.
  const float dt = 1.0f / 60.0f;
  // Two full back-and-forth travels.
  const int frames = static_cast<int>(std::ceil(8.0f * amp / p.speed / dt)) + 2;
  float lo = 1e9f, hi = -1e9f;
  int turns = 0;
  int lastDir = 0;
  for (int i = 0; i < frames; ++i) {
    // Asked before the frame runs, for the time the frame will reach, so it is a true forecast and
    // not a reading of the result.
    const float predicted = p.PositionAt(round.now() + dt);
    const float before = p.transform().position().x;
    round.session().Frames(1, dt);
    const float x = p.transform().position().x;
    EXPECT_NEAR(x, predicted, 2e-4f) << i;
    lo = std::min(lo, x - CameraX());
    hi = std::max(hi, x - CameraX());
    const int dir = x < before ? -1 : 1;
    // The first frame has no earlier direction to compare with; without the i > 0 test the initial
    // 0 would count as a turn.
    if (i > 0 && dir != lastDir) ++turns;
    lastDir = dir;
    EXPECT_EQ(p.GetDirSign(), dir) << i;
    // A full step of travel, except in the frame that folds back at an end.
    if (std::fabs(std::fabs(x - CameraX()) - amp) > p.speed * dt) {
      // At a fold, part of the step goes out and the rest comes back: a step of 0.03 begun 0.01
      // short of the end finishes 0.02 short, a net move of only 0.01.
      EXPECT_NEAR(std::fabs(x - before), p.speed * dt, 1e-3f) << i;
    }
  }
  // Positions are seen once per frame, so the farthest one seen can fall short of the true end by
  // up to one step.
  EXPECT_NEAR(lo, -amp, p.speed * dt);
  EXPECT_NEAR(hi, amp, p.speed * dt);
  // Starting near one end, a travel of 8 * amp meets an end after about 2, 4, 6 and 8 * amp. Three
  // turns are enough, since the last may fall outside the loop.
  EXPECT_GE(turns, 3);
}

TEST(PlatformSlide, NewPlatformWaitsAtTenUntilItsFirstStep) {
  gametest::Round round;
  round.Start();
  // Taken before the jump, because next() returns the new platform once the landing has been
  // judged.
  Platform& landed = round.next();
  round.HoldNextAt(0.0f);
  round.JumpAndLand();
  Platform& fresh = round.next();
  ASSERT_NE(&fresh, &landed);
  EXPECT_EQ(fresh.transform().position().x, 10.0f);
  const eng::Transform& lt = landed.transform();
  // The landed platform's top edge, then the block's height, then a gap of 0.5.
  EXPECT_NEAR(fresh.transform().position().y, lt.position().y + lt.localScale().y * 0.5f + round.player().height + 0.5f,
              1e-5f);
  EXPECT_EQ(fresh.transform().position().z, 0.25f);
  EXPECT_NE(fresh.isEven, landed.isEven);
  EXPECT_TRUE(fresh.isMoving);
  EXPECT_EQ(&fresh.transform().parent()->gameObject(), &Globals::level->gameObject());
  // It shows the current theme's platform texture and mask.
  const game::LevelTheme& theme = Globals::data->levelTheme[static_cast<size_t>(Globals::themeID)];
  // Held by reference, so the texture width checked after the frame is the updated one.
  const eng::Material& m = fresh.GetComponent<eng::Renderer>()->material();
  EXPECT_EQ(m.mainTexture, theme.platform);
  EXPECT_EQ(m.GetTexture("_MaskTex"), theme.platformMask);

  const float cameraX = CameraX();
  round.session().Frames(1);
  const float dt = round.engine().time().deltaTime();
  // One step in from the end it starts at, on either side: with amp 3 and a step of 0.03 it stands
  // 2.97 from the camera.
  EXPECT_NEAR(std::fabs(fresh.transform().position().x - cameraX), fresh.GetAmp() - fresh.speed * dt, 1e-4f);
  // Its texture is as wide as the platform.
  EXPECT_FLOAT_EQ(m.mainTextureScale.x, fresh.transform().localScale().x);
}

TEST(PlatformSlide, AfterAMissItGlidesStraightOn) {
  gametest::Round round;
  round.Start();
  Platform& p = round.next();
  round.session().Frames(10);
  const int dir = p.GetDirSign();
  // Setting the state directly ends the round without a landing, so the platform keeps the
  // position and direction it had. The direction has to be read before this.
  Globals::gameState = game::State::gameOver;
  const float dt = 1.0f / 60.0f;
  float x = p.transform().position().x;
  // Long enough that a slide would have turned at least once.
  const int frames = static_cast<int>(std::ceil(4.0f * p.GetAmp() / p.speed / dt));
  for (int i = 0; i < frames; ++i) {
    round.session().Frames(1, dt);
    const float nx = p.transform().position().x;
    EXPECT_NEAR(nx - x, static_cast<float>(dir) * p.speed * dt, 1e-3f) << i;
    x = nx;
  }
  // Even from the end behind it, a travel of 4 * amp finishes about 3 * amp from the camera, while
  // a slide would stay within amp.
  EXPECT_GT(std::fabs(x - CameraX()), 2.0f * p.GetAmp());
}

TEST(PlatformRemoval, GoesOnceItsCentreIsBelowTheViewUnlessExpanding) {
  gametest::Round round;
  round.Start();
  // A platform of the stack: landed on, so no longer the one the block waits for.
  Platform& p = round.next();
  ASSERT_EQ(round.LandAt(0.0f), 2);
  // A checked handle, because the platform is destroyed later and the plain reference p cannot
  // tell.
  const eng::Ref<Platform> handle(&p);
  const float size = eng::Camera::Main(round.scene())->orthographicSize;
  // Places the centre relative to the removal limit, which lies 0.1 below the lower edge of the
  // view. With the camera at 0 and a size of 5, an argument of -0.01 gives -5.09, which stays, and
  // 0.01 gives -5.11, which goes.
  const auto sinkTo = [&](float belowEdge) {
    const eng::Vec3 pos = p.transform().position();
    p.transform().setPosition({pos.x, CameraY() - size - 0.1f - belowEdge, pos.z});
  };
  // The block's next platform is never removed, however low it sits.
  Platform& awaited = round.next();
  const eng::Vec3 awaitedAt = awaited.transform().position();
  awaited.transform().setPosition({awaitedAt.x, CameraY() - size - 5.0f, awaitedAt.z});
  round.session().Frames(1);
  EXPECT_EQ(round.player().nextPlatform.Get(), &awaited);
  awaited.transform().setPosition(awaitedAt);

  sinkTo(-0.01f);
  round.session().Frames(1);
  ASSERT_TRUE(handle.IsValid());

  // Expanding: kept until the widening is done, then removed at its next step.
  p.transform().setLocalScale({0.9f, p.transform().localScale().y, p.transform().localScale().z});
  // The width was cut to 0.9 first, since a platform already at full width never enters the
  // expanding state.
  round.player().StartRoutine(p.Expand());
  sinkTo(0.01f);
  int frames = 0;
  while (handle.IsValid() && frames < 60) {
    // Read before the frame, because the frame itself may finish the widening; a platform that
    // enters a frame expanding must also leave it alive.
    const bool expanding = handle->expandProcess;
    round.session().Frames(1);
    ++frames;
    if (expanding) {
      EXPECT_TRUE(handle.IsValid()) << frames;
      // Puts it back just past the limit as seen from the camera's present height. The handle is
      // tested first because sinkTo uses p, which must still exist.
      if (handle) sinkTo(0.01f);
    }
  }
  EXPECT_FALSE(handle.IsValid());
  EXPECT_GE(frames, 22);  // 0.35 s of widening at 60 frames per second, then the removal
}

// The target width is from + 0.2, capped at 1: 0.5 gives 0.7, while 0.9 stops at 1.0.
struct ExpandCase {
  const char* name;
  float from, to;
  bool grows;
};

class PlatformExpand : public testing::TestWithParam<ExpandCase> {};

TEST_P(PlatformExpand, WidensBy0Point2UpToFull) {
  const ExpandCase& c = GetParam();
  gametest::Round round;
  round.Start();
  Platform& p = round.next();
  p.isMoving = false;
  eng::Transform& pt = p.transform();
  pt.setLocalScale({c.from, pt.localScale().y, pt.localScale().z});
  game::Player& player = round.player();
  eng::Transform& bt = player.transform();
  // Both sides start equal, so afterwards it is clear which one grew.
  bt.setLocalScale({c.from, c.from, 1.0f});
  eng::Material& bm = player.GetRenderer()->material();
  bm.mainTextureOffset = {0.3f, 0.2f};
  auto* audio = p.GetComponent<eng::AudioSource>();
  ASSERT_NE(audio, nullptr);
  const bool hasClips = !Globals::data->levelTheme[static_cast<size_t>(Globals::themeID)].soundSet.expand.empty();

  player.StartRoutine(p.Expand());
  // Checked before any frame runs: the routine's first part has to execute inside StartRoutine.
  EXPECT_EQ(p.expandProcess, c.grows);
  EXPECT_EQ(audio->isPlaying(), c.grows && hasClips);
  int frames = 0;
  while (p.expandProcess && frames < 60) {
    const float before = pt.localScale().x;
    round.session().Frames(1);
    ++frames;
    EXPECT_GE(pt.localScale().x, before);
    EXPECT_LE(pt.localScale().x, c.to);
  }
  EXPECT_FALSE(p.expandProcess);
  EXPECT_EQ(pt.localScale().x, c.to);  // exactly the destination, never past 1
  // The width is also stored in the static size for this platform's axis, which isEven selects.
  EXPECT_EQ(p.isEven ? Platform::evenSize : Platform::oddSize, c.to);
  if (c.grows) {
    EXPECT_GE(frames, 22);
    EXPECT_LE(frames, 23);
    // The block's side along the platform's axis grows too; its texture offset eases towards 0.
    const float side = p.isEven ? bt.localScale().x : bt.localScale().y;
    const float other = p.isEven ? bt.localScale().y : bt.localScale().x;
    EXPECT_NEAR(side, c.to, 1e-5f);
    EXPECT_EQ(other, c.from);
    // The block's final side is the blend factor: an offset of 0.3 becomes 0.09 at a side of 0.7
    // and 0 at a full side.
    EXPECT_NEAR(bm.mainTextureOffset.x, eng::Lerp(0.3f, 0.0f, bt.localScale().x), 1e-5f);
    EXPECT_NEAR(bm.mainTextureOffset.y, eng::Lerp(0.2f, 0.0f, bt.localScale().y), 1e-5f);
    EXPECT_NEAR(bm.mainTextureScale.x, bt.localScale().x, 1e-6f);
    EXPECT_NEAR(bm.mainTextureScale.y, bt.localScale().y, 1e-6f);
    EXPECT_NEAR(audio->volume, 0.0f, 1e-6f);
  } else {
    EXPECT_EQ(frames, 0);  // done within its first step
    EXPECT_EQ(bt.localScale(), eng::Vec3(c.from, c.from, 1.0f));
  }
}

// The half case spells its target as a sum because the width is compared exactly, and a literal
// 0.7f could round differently.
INSTANTIATE_TEST_SUITE_P(Widths, PlatformExpand,
                         testing::Values(ExpandCase{"NarrowGrowsToFull", 0.9f, 1.0f, true},
                                         ExpandCase{"FullStaysFull", 1.0f, 1.0f, false},
                                         ExpandCase{"HalfGrowsByOneStep", 0.5f, 0.5f + 0.2f, true}),
                         [](const testing::TestParamInfo<ExpandCase>& info) { return std::string(info.param.name); });

}  // namespace
