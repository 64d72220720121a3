#include "engine/render/RenderSystem.h"

#include <SDL.h>

#include "engine/platform/ScreenFit.h"
#include "engine/platform/SdlGlContext.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/GlDevice.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Engine.h"

namespace eng {

RenderSystem::RenderSystem(Engine& engine, RenderTarget target, SdlWindow* window)
    : engine_(engine), target_(target), window_(window) {
  if (target_ == RenderTarget::Null) return;
  if (target_ == RenderTarget::Window && !(window_ && window_->IsOpen() && window_->MakeCurrent())) {
    engine_.log().Warning("Render: no open window to draw into; drawing is off");
    target_ = RenderTarget::Null;
    return;
  }
  if (!AttachDevice()) target_ = RenderTarget::Null;
}

RenderSystem::~RenderSystem() {
  // Targets and the device go while their context still exists.
  if (device_) device_->MakeCurrent();
  offscreen_.reset();
  device_.reset();
  ownContext_.reset();
}

bool RenderSystem::AttachDevice() {
  if (!SDL_GL_GetCurrentContext()) {
    ownContext_ = SdlGlContext::CreateOffscreen(engine_.log());
    if (!ownContext_) return false;
  }
  device_ = GlDevice::Create(engine_.log());
  if (!device_) {
    ownContext_.reset();
    return false;
  }
  return true;
}

bool RenderSystem::EnableOffscreen(int width, int height) {
  offscreenWidth_ = width;
  offscreenHeight_ = height;
  if (target_ == RenderTarget::Offscreen) return true;
  if (!device_ && !AttachDevice()) {
    engine_.log().Warning("Render: offscreen drawing is not available (no GL context)");
    return false;
  }
  target_ = RenderTarget::Offscreen;
  return true;
}

void RenderSystem::BuildFrame() {
  frameQuads_.Collect(engine_, Camera::Main(engine_.scene()));
  batcher_.Build(frameQuads_.quads());
  barBatcher_.Build(frameQuads_.barQuads());
  stats_.barQuads = static_cast<int>(frameQuads_.barQuads().size());
  stats_.quads = static_cast<int>(frameQuads_.quads().size());
  stats_.worldQuads = frameQuads_.worldQuadCount();
  stats_.overlayQuads = frameQuads_.overlayQuadCount();
  stats_.drawCalls = static_cast<int>(batcher_.batches().size());
}

void RenderSystem::DrawBuiltFrame(uint32_t framebuffer, int width, int height) {
  const Camera* camera = Camera::Main(engine_.scene());
  const Color background = camera ? camera->backgroundColor : Color(0.0f, 0.0f, 0.0f, 1.0f);
  device_->BindTarget(framebuffer, width, height);
  // The screen may fill only part of the surface (a wide window): bars beside it, showing the
  // backdrop stretched and dimmed (black where it does not reach).
  const PixelRect screen = ScreenInTarget(engine_.device(), width, height);
  if (screen == PixelRect{0, 0, width, height}) {
    device_->Clear(background);
  } else {
    device_->Clear(Color(0.0f, 0.0f, 0.0f, 1.0f));
    if (!barBatcher_.batches().empty()) device_->Draw(barBatcher_);
    device_->ClearAndUseArea(screen.x, screen.y, screen.width, screen.height, background);
  }
  device_->Draw(batcher_);
}

bool RenderSystem::EnsureOffscreenTarget() {
  const int w = offscreenWidth_ > 0 ? offscreenWidth_ : SurfaceWidth(engine_.device());
  const int h = offscreenHeight_ > 0 ? offscreenHeight_ : SurfaceHeight(engine_.device());
  if (!offscreen_ || offscreen_->width() != w || offscreen_->height() != h)
    offscreen_ = std::make_shared<RenderTexture>(w, h, 0, "Frame");
  return offscreen_->Create();
}

void RenderSystem::Render() {
  BuildFrame();
  if (target_ == RenderTarget::Null || !device_) return;
  if (!device_->MakeCurrent()) {
    if (!warnedLostContext_) engine_.log().Warning("Render: the GL context is gone; frames are not drawn");
    warnedLostContext_ = true;
    return;
  }
  device_->BeginFrame();
  if (target_ == RenderTarget::Window) {
    DrawBuiltFrame(0, window_->drawableWidth(), window_->drawableHeight());
    window_->Present();
  } else if (EnsureOffscreenTarget()) {
    DrawBuiltFrame(offscreen_->framebuffer(), offscreen_->width(), offscreen_->height());
  }
}

bool RenderSystem::RenderInto(RenderTexture& destination) {
  if (!device_ || !device_->MakeCurrent()) return false;
  if (!destination.Create() || destination.gpuOwner != device_->serial()) return false;
  BuildFrame();
  DrawBuiltFrame(destination.framebuffer(), destination.width(), destination.height());
  return true;
}

}  // namespace eng
