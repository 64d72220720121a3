// [Replay][Render] A replay watched in a target of another shape than the screen it was recorded
// on plays on its own screen and shows at its own shape, scaled to fit, with the bars the game
// draws beside a narrow view (and above and below a wide one) filling the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/Autoplayer.h"
#include "app/GameSession.h"
#include "app/ReplayPlayer.h"
#include "app/ReplayRecorder.h"
#include "app/RoundScore.h"
#include "app/StateFingerprint.h"
#include "engine/platform/ScreenFit.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "game/gameplay/CameraController.h"

namespace {

constexpr int kFrames = 240;  // a few landings of the built-in player, the camera on its way up
constexpr uint64_t kSeed = 11;
constexpr int kRounding = 2;  // levels a channel may differ by where the same view lands elsewhere

// A session on a surface of this size, set up as the runner sets up a headless run.
app::SessionOptions OnSurface(int width, int height) {
  app::SessionOptions so;
  so.seed = kSeed;
  so.width = width;
  so.height = height;
  so.configure = [width, height](eng::Engine& engine) {
    engine.device().portraitRatio = game::CameraController::kStandardRatio;
    eng::ApplySurface(engine.device(), width, height);
  };
  return so;
}

// The built-in player for kFrames frames.
void Play(app::GameSession& session) {
  app::Autoplayer autoplayer(app::AutoplayMode::Perfect, 20, kSeed);
  for (int frame = 0; frame < kFrames; ++frame) {
    session.engine().input().BeginFrame();
    autoplayer.Apply(session.engine());
    session.engine().Frame(1.0f / 60.0f);
  }
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows from the bottom up
  uint32_t at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return static_cast<uint32_t>(rgba[i]) | static_cast<uint32_t>(rgba[i + 1]) << 8 |
           static_cast<uint32_t>(rgba[i + 2]) << 16;
  }
  int shade(int x, int y) const {
    const uint32_t c = at(x, y);
    return static_cast<int>((c & 0xff) + (c >> 8 & 0xff) + (c >> 16 & 0xff));
  }
};

// The engine's frame as it is now, drawn into a target of this size.
Picture Draw(eng::Engine& engine, int width, int height) {
  auto* render = engine.system<eng::RenderSystem>();
  if (!render) render = engine.AddSystem(std::make_unique<eng::RenderSystem>(engine, eng::RenderTarget::Null));
  if (!render->EnableOffscreen(width, height)) return {};
  eng::RenderTexture frame(width, height, 0, "Watched");
  if (!render->RenderInto(frame)) return {};
  const auto pixels = frame.ReadBack();
  if (!pixels) return {};
  return {width, height, pixels->pixels()};
}

// How many pixels of rectangle `r` of `outer` differ from those of `inner` from (ix, iy) on by
// more than `tolerance` in a channel.
int DifferingPixels(const Picture& outer, const eng::PixelRect& r, const Picture& inner, int ix, int iy,
                    int tolerance = 0) {
  int differ = 0;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      const uint32_t a = outer.at(r.x + x, r.y + y), b = inner.at(ix + x, iy + y);
      int most = 0;
      for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(static_cast<int>(a >> shift & 0xff) - static_cast<int>(b >> shift & 0xff)));
      differ += most > tolerance;
    }
  return differ;
}

// Every pixel of the rectangle in one colour.
bool Flat(const Picture& p, const eng::PixelRect& r) {
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x)
      if (p.at(x, y) != p.at(r.x, r.y)) return false;
  return true;
}

class ReplayLetterbox : public testing::Test {
 protected:
  // A run recorded on a `width` x `height` surface, played back to its end.
  void RecordAndPlayBack(int width, int height) {
    {
      app::GameSession session(OnSurface(width, height));
      Play(session);
      replay_ = session.recorder()->WholeRun();
      recordedState_ = replay_.state;
    }
    app::SessionOptions so = app::ReplaySessionOptions(replay_);
    so.record = false;
    playback_ = std::make_unique<app::GameSession>(so);
    app::ReplayPlayer player(replay_);
    app::RoundScore rounds;
    app::StateFingerprint fingerprint;
    for (int64_t frame = 0; !player.Done(frame); ++frame) {
      engine().input().BeginFrame();
      engine().Frame(player.Apply(engine(), frame));
      rounds.Update();
      if (frame + 1 == replay_.frames) state_ = fingerprint.Hex();  // as a verification takes it
      fingerprint.Update(engine());
    }
    score_ = rounds.score();
  }
  eng::Engine& engine() { return playback_->engine(); }
  bool gpu() {
    const Picture probe = Draw(engine(), 8, 8);
    return !probe.rgba.empty();
  }

  app::Replay replay_;
  std::string recordedState_, state_;
  int64_t score_ = -1;
  std::unique_ptr<app::GameSession> playback_;
};

TEST_F(ReplayLetterbox, APortraitRunInAWideTargetIsPillarboxedAsTheGameIsInAWindowOfThatShape) {
  RecordAndPlayBack(540, 960);
  // The playback ran on the recorded screen and reached the recorded state.
  EXPECT_EQ(engine().device().screenWidth, 540);
  EXPECT_EQ(engine().device().screenHeight, 960);
  EXPECT_EQ(state_, recordedState_);
  EXPECT_EQ(score_, replay_.claimedScore);
  ASSERT_GE(score_, 1);
  if (!gpu()) GTEST_SKIP() << "no GL context can be created here";

  const Picture own = Draw(engine(), 540, 960);
  const Picture wide = Draw(engine(), 1920, 960);
  ASSERT_EQ(own.width, 540);
  ASSERT_EQ(wide.width, 1920);
  // The view at its own size in the middle, pixel for pixel what its own screen shows.
  const eng::PixelRect view{690, 0, 540, 960};
  EXPECT_EQ(eng::ViewInTarget(engine().device(), 1920, 960), view);
  // (Drawn at another place in the target, a pixel may round a level apart.)
  EXPECT_EQ(DifferingPixels(wide, view, own, 0, 0, kRounding), 0) << "the view is not stretched";
  // Beside it, bars: each row of each bar one flat band, dimmed against the view's edge.
  int darker = 0;
  for (int y = 0; y < 960; y += 7) {
    SCOPED_TRACE(y);
    ASSERT_TRUE(Flat(wide, {0, y, 690, 1})) << "the left bar is a band of one colour";
    ASSERT_TRUE(Flat(wide, {1230, y, 690, 1})) << "the right bar is a band of one colour";
    darker += wide.shade(689, y) < wide.shade(690, y) && wide.shade(1230, y) < wide.shade(1229, y);
  }
  EXPECT_GT(darker, 960 / 7 / 2) << "the bars are mostly darker than the view beside them";

  // The same run played live in a window of that shape (its screen is the same 540 x 960 strip):
  // the replay looks just as the game does there, bars and all.
  playback_.reset();
  app::GameSession live(OnSurface(1920, 960));
  Play(live);
  ASSERT_EQ(live.engine().device().screenWidth, 540);
  const Picture window = Draw(live.engine(), 1920, 960);
  ASSERT_EQ(window.width, 1920);
  EXPECT_EQ(DifferingPixels(window, {0, 0, 1920, 960}, wide, 0, 0), 0);
}

TEST_F(ReplayLetterbox, ALandscapeRunInANarrowTallTargetIsLetterboxedWithTheBackdropCarriedOnAboveAndBelow) {
  // Recorded in a wide window: its screen is the 304 x 540 strip in the middle of 960 x 540.
  RecordAndPlayBack(960, 540);
  EXPECT_EQ(engine().device().screenWidth, 304);
  EXPECT_EQ(state_, recordedState_);
  EXPECT_EQ(score_, replay_.claimedScore);
  if (!gpu()) GTEST_SKIP() << "no GL context can be created here";

  const Picture own = Draw(engine(), 960, 540);
  const Picture tall = Draw(engine(), 304, 700);
  ASSERT_EQ(own.width, 960);
  ASSERT_EQ(tall.width, 304);
  // The strip alone fills the target's width, at its own size, with bars above and below.
  const eng::PixelRect view{0, 80, 304, 540};
  EXPECT_EQ(eng::ViewInTarget(engine().device(), 304, 700), view);
  EXPECT_EQ(DifferingPixels(tall, view, own, 328, 0, kRounding), 0) << "the view is not stretched";
  const eng::PixelRect below{0, 0, 304, 80}, above{0, 620, 304, 80};
  for (const eng::PixelRect& bar : {below, above}) {
    SCOPED_TRACE(bar.y);
    EXPECT_TRUE(Flat(tall, bar)) << "the backdrop at the view's edge, carried on in one colour";
    EXPECT_GT(tall.shade(bar.x, bar.y), 0) << "not black: the backdrop reaches the edge";
  }
  // Dimmed: darker than the view's rows at the edges on average.
  const auto rowShade = [&](int y) {
    long sum = 0;
    for (int x = 0; x < 304; ++x) sum += tall.shade(x, y);
    return sum / 304;
  };
  EXPECT_LT(tall.shade(0, 0), rowShade(80));
  EXPECT_LT(tall.shade(0, 699), rowShade(619));
}

}  // namespace
