#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/render/DrawQuad.h"

namespace eng {

// Vertex of the batched quad program: 24 bytes.
struct QuadVertex {
  float x, y;  // clip space
  float u, v;
  uint8_t r, g, b, a;
  uint8_t mainSlot, maskSlot, mode, unused;
};

// Consecutive quads whose textures fit into one set of sampler slots, drawn by one call.
struct QuadBatch {
  static constexpr int kSlots = 8;  // slot 0 is always the white texture
  int firstQuad = 0;
  int quadCount = 0;
  std::array<const Texture*, kSlots> slots{};
  int slotCount = 1;
};

// Turns a frame's quads, in drawing order, into one vertex array and the fewest batches that keep
// that order. Every quad uses the same program; what splits a batch is running out of sampler
// slots. Allocation-free once the buffers have grown to the frame's size.
class QuadBatcher {
 public:
  void Build(const std::vector<DrawQuad>& quads);

  const std::vector<QuadVertex>& vertices() const { return vertices_; }
  const std::vector<QuadBatch>& batches() const { return batches_; }
  int quadCount() const { return static_cast<int>(vertices_.size() / 4); }

 private:
  static int SlotOf(QuadBatch& batch, const Texture* texture, const Texture* other);
  std::vector<QuadVertex> vertices_;
  std::vector<QuadBatch> batches_;
};

}  // namespace eng
