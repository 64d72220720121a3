#pragma once
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/render/Overlay.h"
#include "engine/ui/Font.h"
#include "engine/ui/GlyphAtlas.h"

namespace eng {

class Text;

// Turns labels into glyph quads. Glyphs are rasterised at the nearest larger of a few pixel sizes
// (one atlas each) and drawn scaled to the exact size, so a label that grows or shrinks smoothly
// does not fill the atlases with one size per frame.
class TextPainter {
 public:
  explicit TextPainter(Font& font) : font_(font) {}

  // Which atlas a label drawn `pixelsPerEm` screen pixels to the em uses; null when too small to see.
  GlyphAtlas* AtlasFor(float pixelsPerEm);
  // Rasterises the label's missing glyphs into the atlas. Call for every label before Upload.
  void Prepare(const Text& text, GlyphAtlas& atlas);
  // Sends new glyphs to the atlases' textures; quads may only be made after this.
  void Upload();
  // Appends the label's glyph quads. rectMin/rectMax and the mapping as in UiElement.
  void Emit(const Text& text, GlyphAtlas& atlas, const glm::mat4& toScreen, const Vec2& rectMin, const Vec2& rectMax,
            std::vector<OverlayQuad>& out);
  // True once some glyph found no room in its atlas.
  bool overflowed() const;

  // Pixel sizes the atlases are made at.
  static constexpr std::array<int, 16> kPixelSizes = {10, 12, 14, 16, 20, 24,  28,  32,
                                                      40, 48, 64, 80, 96, 128, 160, 200};

 private:
  Font& font_;
  std::array<std::unique_ptr<GlyphAtlas>, kPixelSizes.size()> atlases_;
};

}  // namespace eng
