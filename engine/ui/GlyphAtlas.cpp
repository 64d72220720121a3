#include "engine/ui/GlyphAtlas.h"

#include <algorithm>

namespace eng {
namespace {

constexpr int kPadding = 1;  // empty pixels between glyphs so filtering never bleeds a neighbour in

int AtlasWidthFor(int pixelSize) { return pixelSize <= 48 ? 512 : (pixelSize <= 128 ? 1024 : 2048); }

// Halo keys sit above every glyph index a font can have.
constexpr uint32_t kHaloKey = 0x80000000u;

// Spread and softness of a halo, from the atlas's pixel size: about a tenth of an em in all.
int HaloSpread(int pixelSize) { return std::max(1, (pixelSize * 7 + 50) / 100); }
int HaloBlur(int pixelSize) { return std::max(1, (pixelSize * 4 + 50) / 100); }

// In place along rows (step 1) or columns (step = width): the largest value within `radius`.
void MaxAlong(std::vector<uint8_t>& v, std::vector<uint8_t>& tmp, int count, int lines, int step, int lineStep,
              int radius) {
  tmp = v;
  for (int line = 0; line < lines; ++line) {
    const size_t base = static_cast<size_t>(line) * static_cast<size_t>(lineStep);
    for (int i = 0; i < count; ++i) {
      uint8_t m = 0;
      for (int j = std::max(0, i - radius); j <= std::min(count - 1, i + radius); ++j)
        m = std::max(m, tmp[base + static_cast<size_t>(j) * static_cast<size_t>(step)]);
      v[base + static_cast<size_t>(i) * static_cast<size_t>(step)] = m;
    }
  }
}

// In place: the mean over 2 * radius + 1 values (outside counts as empty), by a running sum.
void BoxAlong(std::vector<uint8_t>& v, std::vector<uint8_t>& tmp, int count, int lines, int step, int lineStep,
              int radius) {
  tmp = v;
  const int span = 2 * radius + 1;
  for (int line = 0; line < lines; ++line) {
    const size_t base = static_cast<size_t>(line) * static_cast<size_t>(lineStep);
    const auto at = [&](int i) {
      return i < 0 || i >= count ? 0 : static_cast<int>(tmp[base + static_cast<size_t>(i) * static_cast<size_t>(step)]);
    };
    int sum = 0;
    for (int j = -radius; j <= radius; ++j) sum += at(j);
    for (int i = 0; i < count; ++i) {
      v[base + static_cast<size_t>(i) * static_cast<size_t>(step)] = static_cast<uint8_t>((sum + span / 2) / span);
      sum += at(i + radius + 1) - at(i - radius);
    }
  }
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

const AtlasGlyph* GlyphAtlas::Store(uint32_t key, AtlasGlyph glyph, const std::vector<uint8_t>& rowsTopFirst) {
  if (glyph.width > 0 && glyph.height > 0) {
    if (!Place(glyph.width, glyph.height, glyph.x, glyph.y)) {
      failed_.insert(key);
      overflowed_ = true;
      return nullptr;
    }
    for (int row = 0; row < glyph.height; ++row) {
      // FreeType rows run top first; the texture's run bottom first.
      const size_t dstRow = static_cast<size_t>(glyph.y + glyph.height - 1 - row);
      const uint8_t* src = rowsTopFirst.data() + static_cast<size_t>(row) * static_cast<size_t>(glyph.width);
      uint8_t* dst = coverage_->data() + dstRow * static_cast<size_t>(width_) + static_cast<size_t>(glyph.x);
      std::copy(src, src + glyph.width, dst);
    }
    dirty_ = true;
  } else {
    glyph.width = glyph.height = 0;
  }
  return &glyphs_.emplace(key, glyph).first->second;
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
  return Store(glyphIndex, glyph, scratch_.coverage);
}

int GlyphAtlas::haloMargin() const { return HaloSpread(pixelSize_) + 2 * HaloBlur(pixelSize_); }

const AtlasGlyph* GlyphAtlas::FindHalo(uint32_t glyphIndex) const { return Find(glyphIndex | kHaloKey); }

const AtlasGlyph* GlyphAtlas::GetHalo(Font& font, uint32_t glyphIndex) {
  const uint32_t key = glyphIndex | kHaloKey;
  if (const AtlasGlyph* known = Find(key)) return known;
  if (failed_.count(key)) return nullptr;
  if (!font.Rasterize(glyphIndex, pixelSize_, scratch_)) {
    failed_.insert(key);
    return nullptr;
  }
  AtlasGlyph halo;
  if (scratch_.width <= 0 || scratch_.height <= 0) return Store(key, halo, haloScratch_);
  // The coverage in a frame of empty margin, widened by a square spread, then softened by two box
  // blurs per axis (close to a Gaussian): separable, so even the largest sizes stay cheap.
  const int margin = haloMargin();
  const int w = scratch_.width + 2 * margin, h = scratch_.height + 2 * margin;
  haloScratch_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  for (int row = 0; row < scratch_.height; ++row)
    std::copy_n(
        scratch_.coverage.data() + static_cast<size_t>(row) * static_cast<size_t>(scratch_.width), scratch_.width,
        haloScratch_.data() + static_cast<size_t>(row + margin) * static_cast<size_t>(w) + static_cast<size_t>(margin));
  const int spread = HaloSpread(pixelSize_), blur = HaloBlur(pixelSize_);
  MaxAlong(haloScratch_, haloTemp_, w, h, 1, w, spread);
  MaxAlong(haloScratch_, haloTemp_, h, w, w, 1, spread);
  for (int pass = 0; pass < 2; ++pass) {
    BoxAlong(haloScratch_, haloTemp_, w, h, 1, w, blur);
    BoxAlong(haloScratch_, haloTemp_, h, w, w, 1, blur);
  }
  halo.width = w;
  halo.height = h;
  halo.left = scratch_.left - margin;
  halo.top = scratch_.top + margin;
  return Store(key, halo, haloScratch_);
}

void GlyphAtlas::Upload() {
  if (!dirty_ && texture_) return;
  if (!texture_ || texture_->width() != width_ || texture_->height() != height_) {
    // White with the coverage as alpha: the GPU keeps the coverage alone, and an RGBA form is made
    // only for whoever asks for the pixels.
    texture_ = Texture::FromAlphaSource(
        width_, height_, [coverage = coverage_] { return *coverage; }, name_);
  } else {
    texture_->SourceChanged();
  }
  dirty_ = false;
}

}  // namespace eng
