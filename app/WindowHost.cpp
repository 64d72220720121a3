#include "app/WindowHost.h"

#include <iostream>

namespace app {

struct WindowHost::Impl {};

WindowHost::WindowHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WindowHost::~WindowHost() = default;

std::unique_ptr<WindowHost> WindowHost::Open(int, int) {
  std::cerr << "hoplark: the window host is not built yet\n";
  return nullptr;
}

void WindowHost::ReadDeviceFacts(SessionOptions&) const {}
void WindowHost::Attach(eng::Engine&) {}
float WindowHost::PumpEvents(eng::Engine&) { return 1.0f / 60.0f; }
void WindowHost::Present(eng::Engine&) {}

bool SaveScreenshot(eng::Engine& engine, WindowHost*, const std::string&) {
  engine.log().Warning("screenshots are not available yet");
  return false;
}

}  // namespace app
