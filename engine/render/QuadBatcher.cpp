/*
 * Walks the quads once in drawing order, adding each to the open batch while its textures fit,
 * otherwise closing that batch and starting another. Each quad yields four vertices, so a batch's
 * vertex range is its quad range times four. Blend flags gather as quads join, but the mask choice
 * waits for Finish, which rewrites vertices already stored.
 */
#include "engine/render/QuadBatcher.h"

#include "engine/render/Texture.h"

namespace eng {

namespace {

// A texture fits a batch slot that is free or already holds it; no texture fits anywhere.
bool Fits(const Texture* slot, const Texture* texture) { return !texture || !slot || slot == texture; }

}  // namespace

bool QuadBatcher::IsOpaque(const DrawQuad& quad) {
  for (const Color& c : quad.color)
    if (c.a < 1.0f) return false;
  return !quad.mainTexture || quad.mainTexture->opaque();
}

bool QuadBatcher::CanCarryMaskInAlpha(const Texture& main, const Texture& mask) {
  return main.width() == mask.width() && main.height() == mask.height() && !main.weak_from_this().expired() &&
         !mask.weak_from_this().expired() && main.opaque();
}

void QuadBatcher::Finish(QuadBatch& batch) {
  // Decided only when the batch is closed, since its main or mask texture may come from a quad
  // after its first.
  batch.maskInMainAlpha = batch.mainTexture && batch.maskTexture && !batch.spriteMask &&
                          CanCarryMaskInAlpha(*batch.mainTexture, *batch.maskTexture);
  const auto first = static_cast<size_t>(batch.firstQuad) * 4;
  const auto end = first + static_cast<size_t>(batch.quadCount) * 4;
  for (size_t v = first; v < end; ++v) {
    uint8_t& useMask = vertices_[v].useMask;
    // Here 1 becomes 2 and 0 becomes 3: unmasked quads change too, or they would take the mask in
    // the alpha for their own opacity.
    if (batch.maskInMainAlpha) useMask = useMask == 1 ? 2 : 3;
    else batch.separateMask = batch.separateMask || useMask == 1;
  }
}

void QuadBatcher::Build(const std::vector<DrawQuad>& quads) {
  vertices_.clear();
  batches_.clear();
  vertices_.reserve(quads.size() * 4);
  for (size_t q = 0; q < quads.size(); ++q) {
    const DrawQuad& quad = quads[q];
    // Main textures A, none, B without masks give two batches: the untextured quad joins A's, and
    // B opens one with firstQuad 2.
    if (batches_.empty() || !Fits(batches_.back().mainTexture, quad.mainTexture) ||
        !Fits(batches_.back().maskTexture, quad.maskTexture)) {
      if (!batches_.empty()) Finish(batches_.back());
      QuadBatch next;
      next.firstQuad = static_cast<int>(q);
      batches_.push_back(next);
    }
    QuadBatch& batch = batches_.back();
    if (quad.mainTexture) batch.mainTexture = quad.mainTexture;
    if (quad.maskTexture) batch.maskTexture = quad.maskTexture;
    ++batch.quadCount;
    const bool cutByMask = quad.maskTexture && quad.mode != QuadMode::World;
    batch.spriteMask = batch.spriteMask || cutByMask;
    // A mask cut can leave holes in an opaque picture, so it forces blending; a World quad's mask
    // alone does not.
    batch.blend = batch.blend || cutByMask || !IsOpaque(quad);
    const auto useMain = static_cast<uint8_t>(quad.mainTexture ? 1 : 0);
    const auto useMask = static_cast<uint8_t>(quad.maskTexture ? 1 : 0);
    for (int c = 0; c < 4; ++c) {
      const Color& col = quad.color[c];
      vertices_.push_back({quad.position[c].x, quad.position[c].y, quad.uv[c].x, quad.uv[c].y, Clamp01(col.r),
                           Clamp01(col.g), Clamp01(col.b), Clamp01(col.a), useMain, useMask,
                           static_cast<uint8_t>(quad.mode), 0});
    }
  }
  if (!batches_.empty()) Finish(batches_.back());
}

}  // namespace eng
