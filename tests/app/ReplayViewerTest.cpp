// [Replay][Window] Watching a replay in the window: the mark shows, the game plays to its claim,
// Escape leaves early, nothing is written while it plays, and a run from a screen of another
// shape keeps its shape in the window.
#include <SDL2/SDL.h>  // events are built by hand; the engine keeps SDL private
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "app/Autoplayer.h"
#include "app/GameSession.h"
#include "app/ReplayRecorder.h"
#include "app/ReplayViewer.h"
#include "app/WindowHost.h"
#include "engine/platform/ScreenFit.h"
#include "engine/render/RenderSystem.h"
#include "engine/store/PreferencesStore.h"
#include "engine/ui/Text.h"
#include "game/core/Globals.h"
#include "game/core/State.h"
#include "game/gameplay/CameraController.h"

namespace {

namespace fs = std::filesystem;

class ReplayViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("hoplark-viewer-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 0);
    // A short round of a built-in player, recorded by its session.
    {
      app::SessionOptions so;
      so.seed = 8;
      app::GameSession session(so);
      app::Autoplayer autoplayer(app::AutoplayMode::Good, 3, 8);
      for (int frame = 0; frame < 3000 && game::Globals::gameState != game::State::gameOver; ++frame) {
        session.engine().input().BeginFrame();
        autoplayer.Apply(session.engine());
        session.engine().Frame(1.0f / 60.0f);
      }
      replay_ = session.recorder()->WholeRun();
    }
    window_ = app::WindowHost::Open(360, 640);
    if (!window_) GTEST_SKIP() << "no window could be opened here";
  }
  void TearDown() override {
    window_.reset();
    unsetenv("XDG_DATA_HOME");
    fs::remove_all(dir_);
  }
  fs::path dir_;
  app::Replay replay_;
  std::unique_ptr<app::WindowHost> window_;
};

TEST_F(ReplayViewerTest, PlaysToItsClaimUnderTheMarkAndWritesNothing) {
  ASSERT_GE(replay_.claimedScore, 1);
  const auto files = [this] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
      if (entry.is_regular_file()) found.push_back(entry.path());
    return found;
  };
  const std::vector<fs::path> before = files();
  app::ReplayViewer viewer(replay_, *window_);
  eng::GameObject* mark = viewer.engine().scene().Find("Canvas/ReplayMark");
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->GetComponent<eng::Text>()->text(), "REPLAY");
  EXPECT_EQ(viewer.engine().prefs()->FilePath(), "") << "an in-memory store";
  int64_t steps = 0;
  while (viewer.Step() && steps < replay_.frames + 1000) ++steps;
  EXPECT_GE(steps, replay_.frames);
  EXPECT_EQ(viewer.score(), replay_.claimedScore);
  EXPECT_FALSE(viewer.closeRequested());
  EXPECT_EQ(files(), before) << "nothing was saved in the user's data folder";
}

TEST_F(ReplayViewerTest, EscapeLeavesAtOnceAndTheWindowsInputNeverReachesTheGame) {
  app::ReplayViewer viewer(replay_, *window_);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(viewer.Step());
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.state = SDL_PRESSED;
  click.button.x = 100;
  click.button.y = 100;
  ASSERT_EQ(SDL_PushEvent(&click), 1);
  ASSERT_TRUE(viewer.Step());
  EXPECT_FALSE(viewer.engine().input().PointerHeld()) << "the window's press stays out of the replay";
  SDL_Event escape{};
  escape.type = SDL_KEYDOWN;
  escape.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  escape.key.keysym.sym = SDLK_ESCAPE;
  escape.key.state = SDL_PRESSED;
  ASSERT_EQ(SDL_PushEvent(&escape), 1);
  EXPECT_FALSE(viewer.Step());
  EXPECT_FALSE(viewer.closeRequested());
}

TEST_F(ReplayViewerTest, ARunFromAPortraitScreenShowsInAWideWindowAtItsShapeWithBarsBesideIt) {
  // Recorded as a phone's run is: on a 540 x 960 surface, all of it the screen.
  app::Replay portrait;
  {
    app::SessionOptions so;
    so.seed = 8;
    so.configure = [](eng::Engine& engine) {
      engine.device().portraitRatio = game::CameraController::kStandardRatio;
      eng::ApplySurface(engine.device(), 540, 960);
    };
    app::GameSession session(so);
    app::Autoplayer autoplayer(app::AutoplayMode::Good, 3, 8);
    for (int frame = 0; frame < 120; ++frame) {
      session.engine().input().BeginFrame();
      autoplayer.Apply(session.engine());
      session.engine().Frame(1.0f / 60.0f);
    }
    portrait = session.recorder()->WholeRun();
  }
  window_.reset();
  window_ = app::WindowHost::Open(640, 360);
  if (!window_) GTEST_SKIP() << "no window could be opened here";
  app::ReplayViewer viewer(portrait, *window_);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(viewer.Step());
  const eng::Device& device = viewer.engine().device();
  // The replay's game runs on its own screen, whatever the window's shape.
  EXPECT_EQ(device.screenWidth, 540);
  EXPECT_EQ(device.screenHeight, 960);
  auto* render = viewer.engine().system<eng::RenderSystem>();
  ASSERT_NE(render, nullptr);
  if (!render->hasGpu()) GTEST_SKIP() << "no GL here";
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &w, &h);
  ASSERT_GT(w, h) << "a landscape window";
  // Drawn at its own shape in the middle of the window, the backdrop carried on beside it.
  const eng::PixelRect view = eng::ViewInTarget(device, w, h);
  EXPECT_EQ(view.height, h);
  EXPECT_NEAR(static_cast<double>(view.width) / view.height, 540.0 / 960.0, 1.0 / h);
  EXPECT_NEAR(view.x, (w - view.width) / 2, 1);
  EXPECT_GT(render->lastFrameStats().barQuads, 0);
}

}  // namespace
