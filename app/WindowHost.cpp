#include "app/WindowHost.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <iostream>

#include "app/FrameStatsFile.h"
#include "app/FrameStep.h"
#include "content/ContentPaths.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/SdlFrameLimiter.h"
#include "engine/platform/SdlWindow.h"
#include "engine/platform/UserDataDir.h"
#include "engine/platform/WindowPlacement.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"

namespace app {

struct WindowHost::Impl {
  eng::Log windowLog;  // what the window says before the engine exists
  std::unique_ptr<eng::SdlWindow> window;
  eng::SdlFrameLimiter limiter{60};
  std::chrono::steady_clock::time_point startedAt;
  int64_t framesPumped = 0;
  std::optional<int> maxFps;  // set: overrides the engine's target frame rate
  FrameStatsFile frameStats;
  // Where the current frame's work began (after its wait), and the clocks at the previous pump.
  std::chrono::steady_clock::time_point workStartedAt, lastPumpAt;
  double lastPumpCpu = 0.0;

  // The window went to the background: no frame of the game runs until it comes back, so game
  // time, the round and everything a replay records stand still; the last frame is drawn again
  // when the window needs it, and every sound pauses.
  void WaitInBackground(eng::Engine& engine) {
    eng::AudioSystem* audio = engine.system<eng::AudioSystem>();
    const bool alreadySuspended = audio && audio->suspended();
    if (audio) audio->SetSuspended(true);
    const auto pausedAt = std::chrono::steady_clock::now();
    window->WaitWhileInBackground(engine, [&engine] {
      if (auto* renderer = engine.system<eng::RenderSystem>()) renderer->Render();
    });
    if (audio && !alreadySuspended) audio->SetSuspended(false);
    // The wait is no frame's length: neither the next frame step nor the frame statistics see it.
    limiter.Restart();
    const auto resumedAt = std::chrono::steady_clock::now();
    lastPumpAt += resumedAt - pausedAt;
    workStartedAt = resumedAt;
  }
};

WindowHost::WindowHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WindowHost::~WindowHost() { eng::SaveWindowPlacement(PlacementPath(), impl_->window->placement(), impl_->windowLog); }

std::string WindowHost::PlacementPath() { return eng::UserDataDir("hoplark") + "/window.cfg"; }

std::unique_ptr<WindowHost> WindowHost::Open(std::optional<int> width, std::optional<int> height,
                                             std::chrono::steady_clock::time_point startedAt,
                                             std::optional<bool> fullscreen) {
  if (!eng::SdlWindow::DisplayAvailable()) {
    std::cerr << "hoplark: no display is available\n";
    return nullptr;
  }
#if defined(__GLIBC__)
  // Blocks of 64 KB and more (decoded images, texture uploads, the driver's staging while the
  // session is built) get pages of their own, handed back when freed. glibc's own threshold grows
  // with the first large block freed and then keeps such blocks in the heap, whose freed pages stay
  // resident. Raised once the first frame is up (PumpEvents).
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
  auto impl = std::make_unique<Impl>();
  impl->startedAt = startedAt;
  eng::SdlWindowOptions options;
  if (const auto last = eng::LoadWindowPlacement(PlacementPath(), impl->windowLog)) {
    options.width = last->width;
    options.height = last->height;
    options.x = last->x;
    options.y = last->y;
    options.fullscreen = last->fullscreen;
    options.fitToDisplay = true;  // it may have been a larger display
  }
  if (width && height) {  // a size asked for opens centred, in a window, at that size
    options.width = *width;
    options.height = *height;
    options.x.reset();
    options.y.reset();
    options.fullscreen = false;
    options.fitToDisplay = false;
  }
  if (fullscreen) options.fullscreen = *fullscreen;
  options.iconPath = content::ContentPaths::Default().Asset("app_icon_64.png");
  impl->window = std::make_unique<eng::SdlWindow>(impl->windowLog, options);
  if (!impl->window->IsOpen()) return nullptr;
  return std::unique_ptr<WindowHost>(new WindowHost(std::move(impl)));
}

void WindowHost::ApplyDeviceFacts(eng::Engine& engine) { impl_->window->ApplyDeviceFacts(engine.device()); }

void WindowHost::Attach(eng::Engine& engine) {
  engine.AddSystem(std::make_unique<eng::RenderSystem>(engine, eng::RenderTarget::Window, impl_->window.get()));
}

float WindowHost::PumpEvents(eng::Engine& engine) {
  if (impl_->framesPumped++ == 1) {  // the first frame was drawn and presented by now
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - impl_->startedAt);
    engine.log().Info("First frame presented after " + std::to_string(static_cast<int>(ms.count())) + " ms");
#if defined(__GLIBC__)
    // From here the software rasteriser takes and frees 64 KB blocks for every frame's scene:
    // they come from the heap, not from pages mapped and unmapped each frame.
    mallopt(M_MMAP_THRESHOLD, 96 * 1024);
#endif
  }
  Impl& s = *impl_;
  if (s.frameStats.isOpen()) {
    const auto now = std::chrono::steady_clock::now();
    const double cpu = FrameStatsFile::ProcessCpuSeconds();
    if (s.framesPumped > 1) {  // the previous frame has been drawn and presented
      using Ms = std::chrono::duration<double, std::milli>;
      s.frameStats.Record(s.framesPumped - 2, Ms(now - s.lastPumpAt).count(), (cpu - s.lastPumpCpu) * 1000.0,
                          Ms(now - s.workStartedAt).count());
    }
    s.lastPumpAt = now;
    s.lastPumpCpu = cpu;
  }
#ifdef __EMSCRIPTEN__
  s.limiter.setTargetFps(0);  // the browser's animation frames pace the loop; waiting here would spin
#else
  s.limiter.setTargetFps(s.maxFps.value_or(engine.time().targetFrameRate()));
#endif
  const float dt = SnapFrameStep(s.limiter.WaitForNextFrame());
  s.workStartedAt = std::chrono::steady_clock::now();
  s.window->PumpEvents(engine);
#ifndef __EMSCRIPTEN__  // a page cannot block; the browser host pauses on its own visibility events
  if (s.window->inBackground() && !engine.quitRequested()) s.WaitInBackground(engine);
#endif
  return dt;
}

bool WindowHost::fullscreen() const { return impl_->window->fullscreen(); }

void WindowHost::SetMaxFps(int fps) {
  impl_->maxFps = fps;
  impl_->window->SetVsync(fps != 0);
}

bool WindowHost::RecordFrameStats(const std::string& path) { return impl_->frameStats.Open(path); }

bool SaveScreenshot(eng::Engine& engine, const std::string& path) {
  auto* renderer = engine.system<eng::RenderSystem>();
  if (!renderer) renderer = engine.AddSystem(std::make_unique<eng::RenderSystem>(engine, eng::RenderTarget::Null));
  return eng::SaveScreenshot(*renderer, path);
}

}  // namespace app
