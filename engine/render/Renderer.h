#pragma once
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"

namespace eng {

// Draws its object in the world with its own material. Nearer objects (smaller world z) are drawn
// over farther ones; equal z keeps creation order.
class Renderer : public Component {
 public:
  Material& material() { return material_; }
  const Material& material() const { return material_; }
  void setMaterial(const Material& material) { material_ = material; }
  // Also shown in the bars beside a screen narrower than its surface: what it shows at the screen's
  // edge carried on level to the surface's edge, in its colours only (no texture, opaque), dimmed
  // by the camera's barBrightness. Meant for the few large backdrop quads; the bars are filled by
  // clears, not shading, so they cost about what black bars did.
  bool fillsBars = false;

 protected:
  Material material_;
};

// A unit quad centred on its object, sized by the object's world scale (x by y).
class QuadRenderer : public Behaviour<QuadRenderer, Renderer> {
 public:
  QuadRenderer() { material_.setShader("World"); }
};

// A textured sprite centred on its object: `size` world units (scaled by the object's scale).
// Its tint is the material's main colour; the sprite is the material's main texture.
class SpriteRenderer : public Behaviour<SpriteRenderer, Renderer> {
 public:
  SpriteRenderer() { material_.setShader("Sprite"); }
  Vec2 size{1.0f, 1.0f};
  // Draw order among sprites at the same depth; higher is drawn later.
  int sortingOrder = 0;

  const Color& color() const { return material_.color; }
  void setColor(const Color& c) { material_.color = c; }
  const TexturePtr& sprite() const { return material_.mainTexture; }
  void setSprite(TexturePtr sprite) { material_.mainTexture = std::move(sprite); }
  // Shows a region of a texture: main texture, offset and scale of the material at once.
  void ShowSprite(const Sprite& sprite) {
    material_.mainTexture = sprite.texture;
    material_.mainTextureOffset = sprite.uvOffset;
    material_.mainTextureScale = sprite.uvScale;
  }
};

}  // namespace eng
