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

std::shared_ptr<eng::RenderTexture> BlurEffect::Blur(const eng::Texture& source, int iterations) {
  // One result target, reused: the texture it replaces on the material is this same one.
  if (!result_)
    result_ = std::make_shared<eng::RenderTexture>(kResultSize, kResultSize, kResultDepthBits, "BlurEffect");
  eng::RenderTexture& dest = *result_;
  ++blurs_;
  eng::Graphics::Blit(source, dest);
  // Without a drawing device the passes would draw nothing: the result stands for the source.
  if (iterations < 1 || !eng::Graphics::HasDevice()) return result_;

  const int side = std::max(resolution, 1);
  const auto tmp = eng::RenderTexture::GetTemporary(side, side);
  const eng::Color black{0.0f, 0.0f, 0.0f, 1.0f};
  bool drawn = true;
  for (int i = 0; i < iterations; ++i) {
    drawn = eng::Graphics::Clear(*tmp, black) && drawn;
    drawn = eng::Graphics::Blit(dest, *tmp, material_) && drawn;
    drawn = eng::Graphics::Clear(dest, black) && drawn;
    drawn = eng::Graphics::Blit(*tmp, dest, material_) && drawn;
  }
  eng::RenderTexture::ReleaseTemporary(tmp);
  if (drawn) ++gpuBlurs_;
  return result_;
}

}  // namespace game
