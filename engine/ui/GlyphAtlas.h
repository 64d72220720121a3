#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/ui/Font.h"

namespace eng {

// Where one glyph sits in an atlas, in atlas pixels (origin bottom-left), and how it hangs from the
// pen position at the atlas's pixel size.
struct AtlasGlyph {
  int x = 0;
  int y = 0;
  int width = 0;  // 0 for glyphs with nothing to draw (spaces)
  int height = 0;
  int left = 0;  // pen to left edge
  int top = 0;   // baseline to top edge
};

// The glyphs of one font at one pixel size, packed in rows into a coverage texture: white pixels
// whose alpha is the coverage (straight alpha). Glyphs are added on first use and never evicted;
// the atlas grows upwards, so a glyph's pixel position never changes.
class GlyphAtlas {
 public:
  GlyphAtlas(int pixelSize, std::string name);

  int pixelSize() const { return pixelSize_; }
  // The glyph's place, rasterising it on first use; nullptr when it cannot be drawn (no room or
  // FreeType refused it; such a glyph is remembered and not tried again).
  const AtlasGlyph* Get(Font& font, uint32_t glyphIndex);
  // The glyph's place if it is already in the atlas.
  const AtlasGlyph* Find(uint32_t glyphIndex) const;
  // The glyph's halo: its coverage widened and blurred, for a soft outline drawn beneath it. Same
  // placement rules as Get; `left` and `top` already include the halo's margin.
  const AtlasGlyph* GetHalo(Font& font, uint32_t glyphIndex);
  const AtlasGlyph* FindHalo(uint32_t glyphIndex) const;
  // How far a halo reaches beyond its glyph, in atlas pixels.
  int haloMargin() const;
  // Hands glyphs added since the last call to the texture (a new version; nothing if none).
  void Upload();
  // The texture as of the last Upload (null before the first glyph).
  const Texture* texture() const { return texture_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }
  // True once some glyph did not fit even at the largest atlas size.
  bool overflowed() const { return overflowed_; }

  static constexpr int kMaxHeight = 4096;

 private:
  bool Place(int w, int h, int& x, int& y);
  const AtlasGlyph* Store(uint32_t key, AtlasGlyph glyph, const std::vector<uint8_t>& rowsTopFirst);
  void Grow(int minHeight);

  int pixelSize_;
  std::string name_;
  int width_;
  int height_;
  int penX_ = 1;
  int shelfY_ = 1;
  int shelfHeight_ = 0;
  // One byte a pixel, bottom row first; shared with the texture, which makes its RGBA form from it.
  std::shared_ptr<std::vector<uint8_t>> coverage_ = std::make_shared<std::vector<uint8_t>>();
  std::unordered_map<uint32_t, AtlasGlyph> glyphs_;
  std::unordered_set<uint32_t> failed_;
  GlyphBitmap scratch_;
  std::vector<uint8_t> haloScratch_;
  std::vector<uint8_t> haloTemp_;
  TexturePtr texture_;
  bool dirty_ = false;
  bool overflowed_ = false;
};

}  // namespace eng
