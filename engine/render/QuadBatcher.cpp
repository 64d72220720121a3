#include "engine/render/QuadBatcher.h"

namespace eng {

namespace {

uint8_t Byte(float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); }

}  // namespace

// The slot of `texture` in the batch, adding it when there is room; -1 when the batch is full.
// `other` is the quad's second texture, which must fit as well, so one free slot is kept for it.
int QuadBatcher::SlotOf(QuadBatch& batch, const Texture* texture, const Texture* other) {
  if (!texture) return 0;
  for (int i = 1; i < batch.slotCount; ++i)
    if (batch.slots[static_cast<size_t>(i)] == texture) return i;
  bool otherPresent = !other || other == texture;
  for (int i = 1; i < batch.slotCount && !otherPresent; ++i)
    if (batch.slots[static_cast<size_t>(i)] == other) otherPresent = true;
  const int needed = otherPresent ? 1 : 2;
  if (batch.slotCount + needed > QuadBatch::kSlots) return -1;
  batch.slots[static_cast<size_t>(batch.slotCount)] = texture;
  return batch.slotCount++;
}

void QuadBatcher::Build(const std::vector<DrawQuad>& quads) {
  vertices_.clear();
  batches_.clear();
  vertices_.reserve(quads.size() * 4);
  for (size_t q = 0; q < quads.size(); ++q) {
    const DrawQuad& quad = quads[q];
    if (batches_.empty()) batches_.emplace_back();
    int mainSlot = SlotOf(batches_.back(), quad.mainTexture, quad.maskTexture);
    int maskSlot = mainSlot < 0 ? -1 : SlotOf(batches_.back(), quad.maskTexture, nullptr);
    if (maskSlot < 0) {
      QuadBatch next;
      next.firstQuad = static_cast<int>(q);
      batches_.push_back(next);
      mainSlot = SlotOf(batches_.back(), quad.mainTexture, quad.maskTexture);
      maskSlot = SlotOf(batches_.back(), quad.maskTexture, nullptr);
    }
    ++batches_.back().quadCount;
    for (int c = 0; c < 4; ++c) {
      const Color& col = quad.color[c];
      vertices_.push_back({quad.position[c].x, quad.position[c].y, quad.uv[c].x, quad.uv[c].y, Byte(col.r),
                           Byte(col.g), Byte(col.b), Byte(col.a), static_cast<uint8_t>(mainSlot),
                           static_cast<uint8_t>(maskSlot), static_cast<uint8_t>(quad.mode), 0});
    }
  }
}

}  // namespace eng
