#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace eng {

// A texture the GPU draws into (a framebuffer with an RGBA8 colour texture, clamped at the edges).
// It can be set as a material's texture like any other. Without a drawing device (headless) it has
// no GPU target; it then shows the last texture blitted into it, unchanged, so a later screenshot
// still shows something sensible. The GPU objects go with the render texture or with Release.
class RenderTexture : public Texture {
 public:
  // depthBits is kept for callers that ask for it; drawing sorts by depth and never depth-tests,
  // so no depth buffer is made.
  RenderTexture(int width, int height, int depthBits = 0, std::string name = "RenderTexture");
  ~RenderTexture() override;

  // Makes the GPU target on the current drawing device if it has none there. False without one.
  bool Create();
  // Frees the GPU target; Create makes a new one.
  void Release();
  // Has a GPU target on a live drawing device.
  bool IsCreated() const;
  int depthBits() const { return depthBits_; }
  // GL framebuffer name, 0 when not created.
  uint32_t framebuffer() const { return IsCreated() ? framebuffer_ : 0; }

  // The colour pixels read back into a new texture (bottom row first); nullptr when not created.
  std::shared_ptr<Texture> ReadBack() const;

  // What this shows where it has no GPU contents: the last plain texture blitted into it.
  std::shared_ptr<const Texture> standIn() const { return standIn_.lock(); }
  void setStandIn(std::weak_ptr<const Texture> texture) { standIn_ = std::move(texture); }

  // A render texture from the current device's pool (a new one when none is free or there is
  // no device). Hand it back with ReleaseTemporary; unused pooled targets are freed after a while.
  static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 0);
  static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);

 private:
  friend class GlDevice;
  uint32_t framebuffer_ = 0;
  int depthBits_;
  std::weak_ptr<const Texture> standIn_;
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace eng
