#pragma once
#include "engine/scene/EngineMath.h"

namespace eng {

class Material;
class RenderTexture;
class Texture;

// Full-target drawing into render textures on the current drawing device. Each returns false
// when nothing was drawn on the GPU (headless, or no target could be made); the destination then
// shows the source unchanged wherever it is drawn (see RenderTexture::standIn).
class Graphics {
 public:
  // A drawing device is there to draw on (false headless): lets callers skip GPU-only work.
  static bool HasDevice();
  // Copies `source` over the whole of `destination`, scaled to fit.
  static bool Blit(const Texture& source, RenderTexture& destination);
  // Draws `source` over the whole of `destination` through the material's shader: "World",
  // "Sprite" and "UI" use its colour (and "_MaskTex"); "Custom/BlurEffect" runs its two blur
  // passes (horizontal, then vertical), spread by the float "_BlurSize" (default 1 texel).
  static bool Blit(const Texture& source, RenderTexture& destination, const Material& material);
  // Fills a render texture with one colour.
  static bool Clear(RenderTexture& destination, const Color& color);
};

}  // namespace eng
