#pragma once
#include <memory>

#include "engine/render/FrameQuadList.h"
#include "engine/render/QuadBatcher.h"
#include "engine/scene/EngineSystem.h"

namespace eng {

class Engine;
class GlDevice;
class RenderTexture;
class SdlGlContext;
class SdlWindow;
class Texture;

// Where a RenderSystem draws.
enum class RenderTarget {
  Null,       // headless: no GPU; frames are still collected and counted
  Window,     // the SDL window's GL context, swapped after each frame
  Offscreen,  // a framebuffer of the screen size (screenshots, tests, benchmarks)
};

// What one frame drew (or, headless, would have drawn).
struct FrameStats {
  int drawCalls = 0;
  int quads = 0;
  int worldQuads = 0;
  int overlayQuads = 0;
  int barQuads = 0;  // backdrop quads in the bars beside a narrow screen
};

// Draws the frame (step 9): clears to the main camera's background colour, draws every live
// QuadRenderer and SpriteRenderer back to front through the main camera with alpha blending, then
// the overlay quads of the user interface in screen pixels. All quads of a frame go into one
// vertex buffer and one program; consecutive quads share a draw call while they share their main
// texture and mask (see QuadBatcher).
class RenderSystem : public EngineSystem {
 public:
  // Window needs `window` open (it must outlive this system); Offscreen uses the current GL
  // context or makes its own. When no GL is to be had it logs one warning and runs as Null.
  RenderSystem(Engine& engine, RenderTarget target, SdlWindow* window = nullptr);
  ~RenderSystem() override;

  RenderTarget target() const { return target_; }
  // Has a drawing device (a GL context) behind it.
  bool hasGpu() const { return device_ != nullptr; }

  // Switches a Null system to Offscreen drawing at this size (<= 0: the device's screen size),
  // making a GL context if none is current. False, with one warning in the log, without GL.
  bool EnableOffscreen(int width = 0, int height = 0);

  void Render() override;
  // Draws the current scene into `destination` (made on this device if needed). False without GPU.
  bool RenderInto(RenderTexture& destination);
  // Offscreen: the target the last frame was drawn into; nullptr otherwise.
  RenderTexture* offscreenTarget() const { return offscreen_.get(); }

  // Stats of the last Render (or RenderInto).
  const FrameStats& lastFrameStats() const { return stats_; }
  Engine& engine() const { return engine_; }

 private:
  bool AttachDevice();
  // Collects the frame for a target of this size (0 x 0: of the surface's shape).
  void BuildFrame(int width, int height);
  void DrawBuiltFrame(uint32_t framebuffer, int width, int height);
  // Fills the bars around the view from the frame's bar quads, in target pixels.
  void FillBars(int width, int height);
  bool EnsureOffscreenTarget();
  int OffscreenWidth() const;
  int OffscreenHeight() const;

  Engine& engine_;
  RenderTarget target_;
  SdlWindow* window_;
  int offscreenWidth_ = 0;
  int offscreenHeight_ = 0;
  std::unique_ptr<SdlGlContext> ownContext_;
  std::unique_ptr<GlDevice> device_;
  std::shared_ptr<RenderTexture> offscreen_;
  FrameQuadList frameQuads_;
  QuadBatcher batcher_;
  FrameStats stats_;
  bool warnedLostContext_ = false;
};

}  // namespace eng
