#include "engine/render/Graphics.h"

#include "engine/render/GlDevice.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"

namespace eng {

namespace {

// What `destination` should show without GPU contents after `source` went into it.
std::weak_ptr<const Texture> StandInFor(const Texture& source) {
  if (const auto* target = dynamic_cast<const RenderTexture*>(&source)) return target->standIn();
  return source.weak_from_this();
}

// The device to draw into `destination` with, its target made; nullptr when there is none.
GlDevice* Prepare(RenderTexture& destination) {
  GlDevice* device = GlDevice::Current();
  if (!device || !destination.Create() || destination.gpuOwner != device->serial()) return nullptr;
  device->BindTarget(destination.framebuffer(), destination.width(), destination.height());
  return device;
}

}  // namespace

bool Graphics::HasDevice() { return GlDevice::Current() != nullptr; }

bool Graphics::Blit(const Texture& source, RenderTexture& destination) {
  return Blit(source, destination, Material("Sprite"));
}

bool Graphics::Blit(const Texture& source, RenderTexture& destination, const Material& material) {
  if (&source == &destination) {
    // Reading and writing one target at once is undefined in GL: go through a temporary.
    auto copy = RenderTexture::GetTemporary(destination.width(), destination.height());
    const bool ok = Blit(source, *copy) && Blit(*copy, destination, material);
    RenderTexture::ReleaseTemporary(copy);
    return ok;
  }
  destination.setStandIn(StandInFor(source));
  const Shader& shader = Shader::FindOrDefault(material.shader());
  if (shader.isImageEffect()) {
    auto across = RenderTexture::GetTemporary(destination.width(), destination.height());
    across->setStandIn(StandInFor(source));
    const float spread = material.GetFloat("_BlurSize", 1.0f);
    GlDevice* device = Prepare(*across);
    if (device) device->BlurPass(source, {spread / static_cast<float>(source.width()), 0.0f});
    GlDevice* second = device ? Prepare(destination) : nullptr;
    if (second) second->BlurPass(*across, {0.0f, spread / static_cast<float>(across->height())});
    RenderTexture::ReleaseTemporary(across);
    return second != nullptr;
  }
  GlDevice* device = Prepare(destination);
  if (!device) return false;
  const Texture* mask = shader.mode() == QuadMode::World ? material.GetTexture("_MaskTex").get() : nullptr;
  // A full-target copy takes the main colour only; the world gradient belongs to renderers.
  device->DrawFullTarget(source, shader.mode(), material.color, mask);
  return true;
}

bool Graphics::Clear(RenderTexture& destination, const Color& color) {
  destination.setStandIn({});
  GlDevice* device = Prepare(destination);
  if (!device) return false;
  device->Clear(color);
  return true;
}

}  // namespace eng
