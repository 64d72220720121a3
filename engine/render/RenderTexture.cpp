/*
 * Ties a texture to a framebuffer owned by one drawing device. Construction records only the size
 * and depth bits; Create asks the current device for the GL objects, and ReadBack needs that same
 * device to be current. Freeing goes through the release registry, keyed by gpuOwner.
 */
#include "engine/render/RenderTexture.h"

#include "engine/render/GlDevice.h"
#include "engine/render/GpuReleaseRegistry.h"

namespace eng {

RenderTexture::RenderTexture(int width, int height, int depthBits, std::string name)
    : Texture(width, height, std::move(name), NoPixels{}), depthBits_(depthBits) {}

RenderTexture::~RenderTexture() {
  // The colour texture goes in ~Texture through the same registry.
  GpuReleaseRegistry::Release(gpuOwner, GpuObjectKind::Framebuffer, framebuffer_);
}

bool RenderTexture::Create() {
  if (IsCreated()) return true;
  GlDevice* device = GlDevice::Current();
  return device && device->CreateTarget(*this);
}

void RenderTexture::Release() {
  GpuReleaseRegistry::Release(gpuOwner, GpuObjectKind::Framebuffer, framebuffer_);
  GpuReleaseRegistry::Release(gpuOwner, GpuObjectKind::Texture, gpuHandle);
  // Zeroed only after both names are handed over with their owner, so that the destructor or a
  // second Release does not free them again.
  framebuffer_ = 0;
  gpuHandle = 0;
  gpuOwner = 0;
}

bool RenderTexture::IsCreated() const { return framebuffer_ != 0 && GpuReleaseRegistry::IsAlive(gpuOwner); }

std::shared_ptr<Texture> RenderTexture::ReadBack() const {
  if (!IsCreated()) return nullptr;
  GlDevice* device = GlDevice::Current();
  // Framebuffer names are numbered per GL context, so on another device the same number could mean
  // an unrelated target.
  if (!device || device->serial() != gpuOwner) return nullptr;
  std::vector<uint8_t> pixels;
  if (!device->ReadPixels(framebuffer_, width(), height(), pixels)) return nullptr;
  return Texture::FromPixels(width(), height(), std::move(pixels), name() + " (read back)");
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBits) {
  if (GlDevice* device = GlDevice::Current()) return device->TakeTemporary(width, height, depthBits);
  return std::make_shared<RenderTexture>(width, height, depthBits, "TemporaryRenderTexture");
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
  if (!texture) return;
  if (GlDevice* device = GlDevice::Current()) device->ReturnTemporary(texture);
}

}  // namespace eng
