#include "engine/ui/GlyphAtlas.h"

#include <algorithm>

namespace eng {
namespace {

constexpr int kPadding = 1;  // empty pixels between glyphs so filtering never bleeds a neighbour in

int AtlasWidthFor(int pixelSize) { return pixelSize <= 48 ? 512 : (pixelSize <= 128 ? 1024 : 2048); }

// White pixels whose alpha is the coverage, as the texture wants them.
std::vector<uint8_t> WhiteWithAlpha(const std::vector<uint8_t>& coverage) {
  std::vector<uint8_t> rgba(coverage.size() * 4u, 255);
  for (size_t i = 0; i < coverage.size(); ++i) rgba[i * 4u + 3u] = coverage[i];
  return rgba;
}

}  // namespace

GlyphAtlas::GlyphAtlas(int pixelSize, std::string name)
    : pixelSize_(pixelSize), name_(std::move(name)), width_(AtlasWidthFor(pixelSize)), height_(128) {
  coverage_->resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
}

const AtlasGlyph* GlyphAtlas::Find(uint32_t glyphIndex) const {
  const auto it = glyphs_.find(glyphIndex);
  return it == glyphs_.end() ? nullptr : &it->second;
}

void GlyphAtlas::Grow(int minHeight) {
  int height = height_;
  while (height < minHeight) height *= 2;
  // Rows are stored bottom first and glyphs fill from the bottom: new rows go on top, old ones stay.
  coverage_->resize(static_cast<size_t>(width_) * static_cast<size_t>(height));
  height_ = height;
}

bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
  if (w + 2 * kPadding > width_) return false;
  if (penX_ + w + kPadding > width_) {  // next shelf
    shelfY_ += shelfHeight_ + kPadding;
    penX_ = kPadding;
    shelfHeight_ = 0;
  }
  const int top = shelfY_ + h + kPadding;
  if (top > height_) {
    if (top > kMaxHeight) return false;
    Grow(top);
  }
  x = penX_;
  y = shelfY_;
  penX_ += w + kPadding;
  shelfHeight_ = std::max(shelfHeight_, h);
  return true;
}

const AtlasGlyph* GlyphAtlas::Get(Font& font, uint32_t glyphIndex) {
  if (const AtlasGlyph* known = Find(glyphIndex)) return known;
  if (failed_.count(glyphIndex)) return nullptr;
  AtlasGlyph glyph;
  if (!font.Rasterize(glyphIndex, pixelSize_, scratch_)) {
    failed_.insert(glyphIndex);
    return nullptr;
  }
  glyph.width = scratch_.width;
  glyph.height = scratch_.height;
  glyph.left = scratch_.left;
  glyph.top = scratch_.top;
  if (glyph.width > 0 && glyph.height > 0) {
    if (!Place(glyph.width, glyph.height, glyph.x, glyph.y)) {
      failed_.insert(glyphIndex);
      overflowed_ = true;
      return nullptr;
    }
    for (int row = 0; row < glyph.height; ++row) {
      // FreeType rows run top first; the texture's run bottom first.
      const size_t dstRow = static_cast<size_t>(glyph.y + glyph.height - 1 - row);
      const uint8_t* src = scratch_.coverage.data() + static_cast<size_t>(row) * static_cast<size_t>(glyph.width);
      uint8_t* dst = coverage_->data() + dstRow * static_cast<size_t>(width_) + static_cast<size_t>(glyph.x);
      std::copy(src, src + glyph.width, dst);
    }
    dirty_ = true;
  } else {
    glyph.width = glyph.height = 0;
  }
  return &glyphs_.emplace(glyphIndex, glyph).first->second;
}

void GlyphAtlas::Upload() {
  if (!dirty_ && texture_) return;
  if (!texture_ || texture_->width() != width_ || texture_->height() != height_) {
    // The RGBA form is made from the coverage when needed and dropped once on the GPU.
    texture_ = Texture::FromSource(
        width_, height_, [coverage = coverage_] { return WhiteWithAlpha(*coverage); }, name_);
  } else {
    texture_->SourceChanged();
  }
  dirty_ = false;
}

}  // namespace eng
