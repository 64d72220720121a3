#include "game/world/BlurEffect.h"

#include <algorithm>

#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"

namespace game {

std::unique_ptr<eng::Component> BlurEffect::Duplicate() const {
  auto copy = std::make_unique<BlurEffect>(*this);
  copy->result_.reset();
  copy->holds_ = false;
  copy->blurs_ = copy->gpuBlurs_ = 0;
  return copy;
}

void BlurEffect::Start() {
  rend = GetComponent<eng::Renderer>();
  if (rend) tmpTex = rend->material().mainTexture;
}

void BlurEffect::Update() {
  eng::Renderer* renderer = rend.Get();
  if (!renderer || !tmpTex) return;
  renderer->material().mainTexture = Blur(*tmpTex, iter);
}

bool BlurEffect::Holds(const eng::Texture& source, int iterations, int side) const {
  if (!holds_ || !result_) return false;
  const auto held = made_.source.lock();
  if (held.get() != &source || made_.version != source.version()) return false;
  const bool passes = iterations >= 1;
  if ((made_.iterations >= 1) != passes || (passes && (made_.iterations != iterations || made_.side != side)))
    return false;
  // Headless the target only stands for its source; on a device its pixels must still be there.
  if (!eng::Graphics::HasDevice()) return !made_.onGpu;
  return made_.onGpu && result_->IsCreated();
}

std::shared_ptr<eng::RenderTexture> BlurEffect::Blur(const eng::Texture& source, int iterations) {
  // One result target, reused: the texture it replaces on the material is this same one.
  if (!result_)
    result_ = std::make_shared<eng::RenderTexture>(kResultSize, kResultSize, kResultDepthBits, "BlurEffect");
  eng::RenderTexture& dest = *result_;
  ++blurs_;
  const int side = std::max(resolution, 1);
  if (Holds(source, iterations, side)) return result_;

  holds_ = false;
  const bool copied = eng::Graphics::Blit(source, dest);
  // Without a drawing device the passes would draw nothing: the result stands for the source.
  bool drawn = true;
  if (iterations >= 1 && eng::Graphics::HasDevice()) {
    const auto tmp = eng::RenderTexture::GetTemporary(side, side);
    // Each pass covers its whole target with blending off: nothing to clear first.
    for (int i = 0; i < iterations; ++i) {
      drawn = eng::Graphics::Blit(dest, *tmp, material_) && drawn;
      drawn = eng::Graphics::Blit(*tmp, dest, material_) && drawn;
    }
    eng::RenderTexture::ReleaseTemporary(tmp);
    if (drawn) ++gpuBlurs_;
  }
  const bool onGpu = eng::Graphics::HasDevice();
  made_ = {source.weak_from_this(), source.version(), iterations, side, onGpu && copied && drawn};
  // A device that failed to draw leaves the target unknown, and a render texture's pixels change
  // without a new version: blur again next time.
  holds_ = (!onGpu || made_.onGpu) && !dynamic_cast<const eng::RenderTexture*>(&source);
  return result_;
}

}  // namespace game
