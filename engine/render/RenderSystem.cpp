#include "engine/render/RenderSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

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

void RenderSystem::BuildFrame(int width, int height) {
  frameQuads_.Collect(engine_, Camera::Main(engine_.scene()), width, height);
  batcher_.Build(frameQuads_.quads());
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
  // The world's view may fill only part of the target (a wide window, or a replay recorded on a
  // screen of another shape): bars beside it, or above and below it, carry on the backdrop dimmed.
  const PixelRect screen = ViewInTarget(engine_.device(), width, height);
  if (screen == PixelRect{0, 0, width, height}) {
    device_->Clear(background);
  } else {
    FillBars(width, height);
    device_->ClearAndUseArea(screen.x, screen.y, screen.width, screen.height, background);
  }
  device_->Draw(batcher_);
}

void RenderSystem::FillBars(int width, int height) {
  // Each piece of backdrop in a bar is one flat band in its mean colour, made by clears alone: a
  // shaded fill of the bars costs as much again as the screen on a software rasteriser, a clear
  // next to nothing. The tallest band is the whole surface's clear colour (black before), so a
  // bar of one piece costs exactly what a black bar did; the others are scissored clears.
  const auto px = [](float clip, int size) { return static_cast<int>(std::lround((clip + 1.0f) * 0.5f * size)); };
  const auto mean = [](const DrawQuad& q) {
    Color c = (q.color[0] + q.color[1] + q.color[2] + q.color[3]) * 0.25f;
    c.a = 1.0f;
    return c;
  };
  const std::vector<DrawQuad>& bars = frameQuads_.barQuads();
  size_t tallest = bars.size();
  float tallestHeight = 0.0f;
  for (size_t i = 0; i < bars.size(); ++i) {
    const float h = std::min(bars[i].position[3].y, 1.0f) - std::max(bars[i].position[0].y, -1.0f);
    if (h > tallestHeight) tallestHeight = h, tallest = i;
  }
  device_->Clear(tallest < bars.size() ? mean(bars[tallest]) : Color(0.0f, 0.0f, 0.0f, 1.0f));
  for (size_t i = 0; i < bars.size(); ++i) {
    const DrawQuad& q = bars[i];
    // The tallest band's twin in the other bar has the same colour and place: already cleared.
    if (tallest < bars.size() && q.position[0].y == bars[tallest].position[0].y &&
        q.position[3].y == bars[tallest].position[3].y && mean(q) == mean(bars[tallest]))
      continue;
    // A bar above or below the view runs as far as its backdrop does, which may be past the target.
    const int x0 = std::max(px(q.position[0].x, width), 0), x1 = std::min(px(q.position[1].x, width), width);
    const int y0 = std::max(px(q.position[0].y, height), 0), y1 = std::min(px(q.position[3].y, height), height);
    device_->ClearRect(x0, y0, x1 - x0, y1 - y0, mean(q));
  }
}

int RenderSystem::OffscreenWidth() const {
  return offscreenWidth_ > 0 ? offscreenWidth_ : SurfaceWidth(engine_.device());
}

int RenderSystem::OffscreenHeight() const {
  return offscreenHeight_ > 0 ? offscreenHeight_ : SurfaceHeight(engine_.device());
}

bool RenderSystem::EnsureOffscreenTarget() {
  const int w = OffscreenWidth(), h = OffscreenHeight();
  if (!offscreen_ || offscreen_->width() != w || offscreen_->height() != h)
    offscreen_ = std::make_shared<RenderTexture>(w, h, 0, "Frame");
  return offscreen_->Create();
}

void RenderSystem::Render() {
  // The frame is built for the target it goes to; without one (headless), for the surface. A
  // host may close the window before the engine stops: its size is asked only while the context
  // it carries is still there.
  const bool drawing = target_ != RenderTarget::Null && device_;
  const bool current = drawing && device_->MakeCurrent();
  int width = 0, height = 0;
  if (current && target_ == RenderTarget::Window) {
    width = window_->drawableWidth();
    height = window_->drawableHeight();
  } else if (current && target_ == RenderTarget::Offscreen) {
    width = OffscreenWidth();
    height = OffscreenHeight();
  }
  BuildFrame(width, height);
  if (!drawing) return;
  if (!current) {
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
  BuildFrame(destination.width(), destination.height());
  DrawBuiltFrame(destination.framebuffer(), destination.width(), destination.height());
  return true;
}

}  // namespace eng
