// [WindowHost][Pause] A window in the background pauses the game: no frame runs, sound pauses,
// and the round goes on where it was once the window is back in front.
#include <SDL2/SDL.h>  // events are built by hand; the engine keeps SDL private
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/GameSession.h"
#include "app/WindowHost.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlMixer.h"
#include "game/core/GameController.h"
#include "game/core/Globals.h"
#include "game/core/State.h"
#include "game/gameplay/Platform.h"
#include "game/gameplay/Player.h"
#include "game/ui/GameMenu.h"
#include "game/world/BgElement.h"

namespace {

namespace fs = std::filesystem;
using game::Globals;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

SDL_Event MousePress() {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.x = 100;
  e.button.y = 100;
  return e;
}

class WindowPause : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("hoplark-pause-" + std::to_string(::getpid()));
    if (const char* old = getenv("XDG_DATA_HOME")) oldXdg_ = old;
    setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card on the test machines
    host_ = app::WindowHost::Open(360, 640);
    if (!host_) GTEST_SKIP() << "no window could be opened here";
    Globals::ResetStatics();
    game::BgElement::ResetStatics();
    app::SessionOptions options;
    options.sound = true;
    options.configure = [this](eng::Engine& engine) { host_->ApplyDeviceFacts(engine); };
    session_ = std::make_unique<app::GameSession>(options);
    host_->Attach(engine());
  }
  void TearDown() override {
    session_.reset();
    host_.reset();
    if (oldXdg_) setenv("XDG_DATA_HOME", oldXdg_->c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    fs::remove_all(dir_);
  }
  eng::Engine& engine() { return session_->engine(); }

  // One frame as the game's own loop runs it; returns the frame step it was given.
  float Frame() {
    engine().input().BeginFrame();
    const float dt = host_->PumpEvents(engine());
    engine().Frame(dt);
    return dt;
  }

  // A looping sound, so that it is still playing whenever the test looks.
  eng::AudioSource& Hum() {
    std::vector<int16_t> samples(8000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i % 40) * 200);
    auto* source = engine().scene().CreateObject("Hum")->AddComponent<eng::AudioSource>();
    source->clip = eng::AudioClip::FromPcm(std::move(samples), 8000, 1, "hum");
    source->loop = true;
    source->Play();
    return *source;
  }

  fs::path dir_;
  std::optional<std::string> oldXdg_;
  std::unique_ptr<app::WindowHost> host_;
  std::unique_ptr<app::GameSession> session_;
};

// What the window's events say while the host waits, and the voice's state seen meanwhile.
struct Background {
  Uint8 leave;
  Uint8 back;
  const char* name;
};

TEST_F(WindowPause, ARoundStandsStillInTheBackgroundAndGoesOnAfter) {
  const Background cases[] = {{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, "unfocused"},
                              {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, "minimised"}};
  for (int i = 0; i < 3; ++i) Frame();
  Globals::menu->scr_main->SetActive(false);
  Globals::gc->StartGame();
  for (int i = 0; i < 10; ++i) Frame();
  ASSERT_EQ(Globals::gameState, game::State::game);
  eng::AudioSource& hum = Hum();
  Frame();
  auto* audio = engine().system<eng::AudioSystem>();
  const bool device = audio->hasDevice();
  // What is heard of the hum's voice: nothing, held by the paused output, or playing.
  enum { kSilent, kPaused, kPlaying };
  const auto voiceState = [&] {
    const eng::SdlMixer* mixer = audio->mixer();
    if (!mixer || !mixer->Info(hum.backendSource).playing) return int{kSilent};
    return mixer->paused() ? int{kPaused} : int{kPlaying};
  };
  if (device) {
    ASSERT_EQ(voiceState(), kPlaying);
  }

  for (const Background& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t frame = engine().time().frameCount();
    const double time = engine().time().time();
    const float platformX = Globals::player->nextPlatform->transform().position().x;

    SDL_Event leave = WindowEvent(c.leave);
    ASSERT_EQ(SDL_PushEvent(&leave), 1);
    std::atomic<int> stateMeanwhile{0};
    // Another thread brings the window back after a while, as the player would; before that it
    // asks for a redraw and clicks, which must not become a hop.
    std::thread player([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      stateMeanwhile = voiceState();
      SDL_Event expose = WindowEvent(SDL_WINDOWEVENT_EXPOSED), click = MousePress(), back = WindowEvent(c.back);
      SDL_PushEvent(&expose);
      SDL_PushEvent(&click);
      SDL_PushEvent(&back);
    });
    engine().input().BeginFrame();
    const double cpuBefore = ThreadCpuSeconds();
    const auto before = std::chrono::steady_clock::now();
    const float dt = host_->PumpEvents(engine());
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    const double cpu = ThreadCpuSeconds() - cpuBefore;
    player.join();

    EXPECT_GE(waited, 0.35) << "the host came back before the window did";
    EXPECT_LT(cpu, 0.5 * waited) << "the wait spun instead of sleeping";
    EXPECT_EQ(engine().time().frameCount(), frame) << "a frame of the game ran in the background";
    EXPECT_EQ(engine().time().time(), time);
    EXPECT_EQ(Globals::player->nextPlatform->transform().position().x, platformX);
    EXPECT_LT(dt, 0.2f) << "the step of this frame was measured before the wait";
    EXPECT_FALSE(engine().input().PointerWentDown()) << "a press made in the background is dropped";
    if (device) {
      EXPECT_EQ(stateMeanwhile.load(), kPaused);
      EXPECT_EQ(voiceState(), kPlaying);
    }
    EXPECT_FALSE(audio->suspended());

    engine().Frame(dt);
    EXPECT_FALSE(Globals::player->jumpFlag);
    // The next frame is an ordinary one, not the length of the wait.
    EXPECT_LT(Frame(), 0.2f);
    EXPECT_EQ(Globals::gameState, game::State::game);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_NE(Globals::player->nextPlatform->transform().position().x, platformX) << "the round goes on";
  }
}

TEST_F(WindowPause, ClosingTheWindowInTheBackgroundEndsTheWait) {
  SDL_Event leave = WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_EQ(SDL_PushEvent(&leave), 1);
  std::thread closer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SDL_Event close = WindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_PushEvent(&close);
  });
  engine().input().BeginFrame();
  host_->PumpEvents(engine());
  closer.join();
  EXPECT_TRUE(engine().quitRequested());
  EXPECT_FALSE(engine().system<eng::AudioSystem>()->suspended());
}

}  // namespace
