#include "app/WindowHost.h"

#include <iostream>

#include "engine/platform/SdlFrameLimiter.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"

namespace app {

struct WindowHost::Impl {
  eng::Log windowLog;  // what the window says before the engine exists
  std::unique_ptr<eng::SdlWindow> window;
  eng::SdlFrameLimiter limiter{60};
  std::chrono::steady_clock::time_point startedAt;
  int64_t framesPumped = 0;
};

WindowHost::WindowHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WindowHost::~WindowHost() = default;

std::unique_ptr<WindowHost> WindowHost::Open(int width, int height, std::chrono::steady_clock::time_point startedAt) {
  if (!eng::SdlWindow::DisplayAvailable()) {
    std::cerr << "hoplark: no display is available\n";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->startedAt = startedAt;
  eng::SdlWindowOptions options;
  options.width = width;
  options.height = height;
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
  }
  impl_->limiter.setTargetFps(engine.time().targetFrameRate());
  const float dt = impl_->limiter.WaitForNextFrame();
  impl_->window->PumpEvents(engine);
  return dt;
}

bool SaveScreenshot(eng::Engine& engine, const std::string& path) {
  auto* renderer = engine.system<eng::RenderSystem>();
  if (!renderer) renderer = engine.AddSystem(std::make_unique<eng::RenderSystem>(engine, eng::RenderTarget::Null));
  return eng::SaveScreenshot(*renderer, path);
}

}  // namespace app
