#pragma once
#include <memory>

#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace eng {
class Renderer;
class RenderTexture;
}  // namespace eng

namespace game {

// Shows a blurred copy of its renderer's main texture, made on the GPU by repeated passes of the
// "Custom/BlurEffect" shader between a 256 x 256 result and a resolution x resolution temporary.
// The copy is made every frame from the texture the material had before the first frame, so
// nothing is ever blurred twice; while the source, its pixels, the settings and the drawing device
// are those of the last blur, the result already holds that picture and the passes are not run again. One result target
// and one material are kept and reused, and the temporary goes back to the pool, so memory stays flat however long it
// runs. Headless (no drawing device) only the copy is recorded: the result shows the source unblurred, the state is the
// same.
class BlurEffect : public eng::Behaviour<BlurEffect> {
 public:
  // Side of the square intermediate target, in pixels (at least 1 is used).
  int resolution = 512;
  // Blur iterations per blur; each applies the shader twice. None below 1.
  int iter = 10;

  // The blurred `source`, in this component's result target (made on first use). `iterations` < 1
  // gives the source scaled to 256 x 256.
  std::shared_ptr<eng::RenderTexture> Blur(const eng::Texture& source, int iterations);

  // The blur source: the material's main texture as the first frame found it.
  const eng::TexturePtr& sourceTexture() const { return tmpTex; }
  // The current result, or nullptr before the first blur.
  const std::shared_ptr<eng::RenderTexture>& result() const { return result_; }
  // Blurs asked for so far, and how many of them ran their passes on the GPU (a blur whose result
  // was already in the target counts in the first only).
  long blurs() const { return blurs_; }
  long gpuBlurs() const { return gpuBlurs_; }

  static constexpr int kResultSize = 256;
  static constexpr int kResultDepthBits = 32;
  static constexpr const char* kShader = "Custom/BlurEffect";

 protected:
  void Start() override;
  void Update() override;
  // A copy keeps the settings and the source but makes a result target of its own.
  std::unique_ptr<eng::Component> Duplicate() const override;

 private:
  eng::Ref<eng::Renderer> rend;
  eng::TexturePtr tmpTex;
  eng::Material material_{kShader};
  std::shared_ptr<eng::RenderTexture> result_;
  // What the result target holds: made from this source at this version, with these settings.
  struct Made {
    std::weak_ptr<const eng::Texture> source;
    uint32_t version = 0;
    int iterations = 0;
    int side = 0;
    bool onGpu = false;
  };
  Made made_;
  bool holds_ = false;  // made_ describes the target's contents
  // Whether the target already holds the blur of `source` with these settings.
  bool Holds(const eng::Texture& source, int iterations, int side) const;
  long blurs_ = 0;
  long gpuBlurs_ = 0;
};

}  // namespace game
