#pragma once
#include <vector>

#include "engine/render/DrawQuad.h"
#include "engine/render/HiddenQuadCull.h"
#include "engine/render/Overlay.h"

namespace eng {

class Camera;
class Engine;
class Renderer;

// The quads of one frame in drawing order: the world through the main camera, back to front,
// then the overlay in screen pixels. CPU only, so headless runs count what they would draw.
class FrameQuadList {
 public:
  // Rebuilds the list for a drawing target of this size, which may have another shape than the
  // surface (see ViewInTarget); 0 x 0 is the surface itself. `camera` may be null (no world).
  // Screen size comes from the engine's device.
  void Collect(Engine& engine, const Camera* camera, int targetWidth = 0, int targetHeight = 0);

  const std::vector<DrawQuad>& quads() const { return quads_; }
  // The backdrop quads for the bars beside a narrow view (and, in a target of another shape than
  // the surface, above and below a wide one), in the target's clip space (drawn with the whole
  // target as the viewport, before the view); empty when the view fills its target.
  const std::vector<DrawQuad>& barQuads() const { return barQuads_; }
  int worldQuadCount() const { return worldQuads_; }
  int overlayQuadCount() const { return static_cast<int>(quads_.size()) - worldQuads_; }
  // World quads left out because a later opaque quad covers them completely.
  int hiddenQuadCount() const { return hiddenQuads_; }

  // Appends one renderer's quad through `viewProjection`; false when it is culled or invisible.
  static bool WorldQuadOf(const Renderer& renderer, const glm::mat4& viewProjection, DrawQuad& out);
  // One overlay quad mapped from screen pixels to clip space.
  static DrawQuad OverlayQuadOf(const OverlayQuad& quad, float screenWidth, float screenHeight);

 private:
  struct Sorted {
    float z;
    int sortingOrder;
    int creation;
    const Renderer* renderer;
  };
  void CollectWorld(Engine& engine, const Camera& camera);
  void CollectOverlay(Engine& engine);
  void AddBarQuads(const DrawQuad& quad, float screenLeft, float screenRight, float brightness);
  void AddCapQuads(const DrawQuad& quad, float viewBottom, float viewTop, float brightness);
  void TrimHiddenBarParts();

  std::vector<DrawQuad> quads_;
  std::vector<DrawQuad> barQuads_;
  std::vector<DrawQuad> capQuads_;  // the bars above and below the view, untrimmed
  int targetWidth_ = 0;             // 0: the surface's shape
  int targetHeight_ = 0;
  struct TrimmedBar {
    size_t source;
    DrawQuad quad;
  };
  std::vector<TrimmedBar> trimmed_;
  struct BarBand {
    float bottom, top;
  };
  std::vector<BarBand> covered_;
  std::vector<Sorted> sorted_;
  std::vector<OverlayQuad> overlay_;
  HiddenQuadCull cull_;
  int worldQuads_ = 0;
  int hiddenQuads_ = 0;
};

}  // namespace eng
