#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/DrawQuad.h"

namespace eng {

// Vertex of the batched quad program: 36 bytes.
struct QuadVertex {
  float x, y;  // clip space
  float u, v;
  // Floats, not bytes: a piece of a cut quad has corners between the whole one's 8-bit colours.
  float r, g, b, a;
  // useMain 1: sample the batch's main texture, 0: white.
  // useMask 0: no mask (white), 1: the mask texture, 2: the mask rides in the main texture's alpha,
  // 3: no mask in a batch whose main texture carries one in its alpha (the main is opaque).
  uint8_t useMain, useMask, mode, unused;
};

// Consecutive quads drawn by one call: they share one main texture and one mask texture (quads
// without a texture, or without a mask, join any batch and read white there).
struct QuadBatch {
  int firstQuad = 0;
  int quadCount = 0;
  const Texture* mainTexture = nullptr;
  const Texture* maskTexture = nullptr;
  // Some quad of the batch lets what is behind show through; an opaque batch skips blending.
  bool blend = false;
  // The main texture is opaque and the mask has its size: the backend samples one texture that
  // holds the main colours and the mask as alpha, one fetch a pixel instead of two.
  bool maskInMainAlpha = false;
  // Some quad samples the mask as a texture of its own (a second fetch for every pixel).
  bool separateMask = false;
  // Some sprite quad is cut to its mask's alpha (a rounded picture): never merged into the main.
  bool spriteMask = false;
};

// Turns a frame's quads, in drawing order, into one vertex array and the fewest batches that keep
// that order. Every quad uses the same program, whatever its shader; a batch ends where the next
// quad needs another texture. Allocation-free once the buffers have grown to the frame's size.
//
// Why two fixed samplers rather than a per-vertex index into eight: GLSL ES 3.00 can index
// sampler arrays by constants only, so the shader picks a slot with a switch, and a software
// rasteriser (llvmpipe) runs every case for every pixel. Measured on the game-like frame, eight
// slots cost almost twice the fill time of two; the game's frame still needs only about six calls.
class QuadBatcher {
 public:
  void Build(const std::vector<DrawQuad>& quads);

  const std::vector<QuadVertex>& vertices() const { return vertices_; }
  const std::vector<QuadBatch>& batches() const { return batches_; }
  int quadCount() const { return static_cast<int>(vertices_.size() / 4); }

  // Covers what is behind it completely: opaque colours and an opaque main texture (or none).
  static bool IsOpaque(const DrawQuad& quad);
  // The mask can travel in the main texture's alpha: the main is opaque, both have one size and
  // both are shared-owned (the backend keeps the pair's texture only while both live).
  static bool CanCarryMaskInAlpha(const Texture& main, const Texture& mask);

 private:
  void Finish(QuadBatch& batch);

  std::vector<QuadVertex> vertices_;
  std::vector<QuadBatch> batches_;
};

}  // namespace eng
