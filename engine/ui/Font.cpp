/*
 * Opens a scalable font face, measures text in em units and renders glyphs to coverage images.
 * Measure splits text into lines, LineAdvance sums each line from Lookup and Kerning, and those
 * three remember their results. Only Rasterize depends on a pixel size, which it sets on the
 * shared face. A null face_ marks a font that could not be opened; it measures as zero and renders
 * nothing.
 */
#include "engine/ui/Font.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "engine/platform/RegularFile.h"
#include "engine/ui/Utf8.h"

namespace eng {

Font::Font(const std::string& path) : table_(kTableSize) {
  if (FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    return;
  }
  // FreeType opens the file itself and would wait forever on a FIFO; a font is never near 64 MB.
  std::string why;
  if (!IsRegularFileWithin(path, why, 64u * 1024u * 1024u)) return;
  FT_Face face = nullptr;
  if (FT_New_Face(library_, path.c_str(), 0, &face) != 0) return;
  // Metrics are divided by units_per_EM, so a face without outlines or with a zero em is turned
  // away.
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    FT_Done_Face(face);
    return;
  }
  face_ = face;
  unitsPerEm_ = static_cast<float>(face->units_per_EM);
  ascender_ = static_cast<float>(face->ascender) / unitsPerEm_;
  descender_ = static_cast<float>(face->descender) / unitsPerEm_;
  lineHeight_ = static_cast<float>(face->height) / unitsPerEm_;
  // The descender is negative, so subtracting it adds the depth: 0.8 - (-0.2) gives a line height
  // of 1.
  if (lineHeight_ <= 0.0f) lineHeight_ = ascender_ - descender_;
  hasKerning_ = FT_HAS_KERNING(face);
}

std::shared_ptr<Font> Font::Open(const std::string& path) {
  struct Opened {
    std::string path;
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    std::shared_ptr<Font> font;
  };
  constexpr size_t kKept = 4;  // a game uses one face; a test may try a few
  thread_local std::vector<Opened> opened;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::make_shared<Font>(path);  // not valid; nothing to keep
  for (auto it = opened.begin(); it != opened.end(); ++it) {
    if (it->path != path) continue;
    // Device and inode reveal a file swapped for another; size and modification time reveal one
    // rewritten in place.
    if (it->device == st.st_dev && it->inode == st.st_ino && it->size == st.st_size &&
        it->modified.tv_sec == st.st_mtim.tv_sec && it->modified.tv_nsec == st.st_mtim.tv_nsec)
      return it->font;
    // Dropping the stale entry only releases this list's share; whoever still holds the old font
    // keeps it alive.
    opened.erase(it);
    break;
  }
  auto font = std::make_shared<Font>(path);
  // An invalid font is not kept, so the next call tries the file again.
  if (!font->IsValid()) return font;
  // The entry added first goes, however recently it was used.
  if (opened.size() >= kKept) opened.erase(opened.begin());
  opened.push_back({path, st.st_dev, st.st_ino, st.st_size, st.st_mtim, font});
  return font;
}

Font::~Font() {
  // The face goes first, because closing the library also destroys the faces that belong to it.
  if (face_) FT_Done_Face(face_);
  if (library_) FT_Done_FreeType(library_);
}

Font::Metrics& Font::Lookup(uint32_t codepoint) {
  Metrics& m = codepoint < kTableSize ? table_[codepoint] : others_[codepoint];
  if (m.advance >= 0.0f) return m;
  // Storing 0 up front marks the entry as looked up, so control characters and failed queries are
  // not tried again.
  m.advance = 0.0f;
  if (!face_ || codepoint < 0x20 || codepoint == 0x7F) return m;
  m.glyph = FT_Get_Char_Index(face_, codepoint);
  FT_Fixed advance = 0;
  if (FT_Get_Advance(face_, m.glyph, FT_LOAD_NO_SCALE, &advance) == 0)
    m.advance = static_cast<float>(advance) / unitsPerEm_;
  return m;
}

uint32_t Font::GlyphIndex(uint32_t codepoint) { return Lookup(codepoint).glyph; }

float Font::Advance(uint32_t codepoint) { return Lookup(codepoint).advance; }

float Font::Kerning(uint32_t leftGlyph, uint32_t rightGlyph) const {
  // Glyph 0 is both the missing-glyph box and LineAdvance's marker for the start of a line;
  // neither is kerned.
  if (!hasKerning_ || leftGlyph == 0 || rightGlyph == 0) return 0.0f;
  const uint64_t pair = (static_cast<uint64_t>(leftGlyph) << 32) | rightGlyph;
  if (const auto it = kerningPairs_.find(pair); it != kerningPairs_.end()) return it->second;
  FT_Vector delta{};
  const float kerning = FT_Get_Kerning(face_, leftGlyph, rightGlyph, FT_KERNING_UNSCALED, &delta) == 0
                            ? static_cast<float>(delta.x) / unitsPerEm_
                            : 0.0f;
  // A full cache is emptied whole and refills from the pairs still in use.
  if (kerningPairs_.size() >= kMaxRememberedPairs) kerningPairs_.clear();
  kerningPairs_.emplace(pair, kerning);
  return kerning;
}

float Font::LineAdvance(std::string_view line) {
  if (const auto it = lineWidths_.find(line); it != lineWidths_.end()) return it->second;
  float width = 0.0f;
  uint32_t previous = 0;
  for (size_t i = 0; i < line.size();) {
    const Metrics& m = Lookup(NextCodepoint(line, i));
    width += m.advance + Kerning(previous, m.glyph);
    previous = m.glyph;
  }
  if (lineWidths_.size() >= kMaxRememberedLines) lineWidths_.clear();
  lineWidths_.emplace(std::string(line), width);
  return width;
}

Vec2 Font::Measure(std::string_view text, float fontSize, float lineSpacing) {
  if (!face_) return Vec2(0.0f);
  float widest = 0.0f;
  int lines = 1;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    // Each newline opens another line, even an empty one: "A\n" counts as two lines, and empty
    // text as one.
    widest = std::max(widest, LineAdvance(text.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
    ++lines;
  }
  return {widest * fontSize, static_cast<float>(lines) * lineHeight_ * lineSpacing * fontSize};
}

bool Font::Rasterize(uint32_t glyphIndex, int pixelSize, GlyphBitmap& out) {
  if (!face_ || pixelSize <= 0) return false;
  // The face remembers its pixel size between calls, so it is set only on a change; rasterSize_ is
  // updated only once that succeeded.
  if (pixelSize != rasterSize_) {
    if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
    rasterSize_ = pixelSize;
  }
  // Light hinting sharpens stems vertically only, so advances stay close to the unhinted ones.
  if (FT_Load_Glyph(face_, glyphIndex, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return false;
  const FT_GlyphSlot slot = face_->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  // An empty image, such as a space's, passes whatever its pixel mode and yields empty coverage.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.width > 0) return false;
  out.width = static_cast<int>(bitmap.width);
  out.height = static_cast<int>(bitmap.rows);
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.coverage.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  for (int row = 0; row < out.height; ++row) {
    // FreeType rows may be padded, so pitch can exceed the width; copying row by row packs them
    // tightly.
    const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    std::memcpy(out.coverage.data() + static_cast<size_t>(row) * static_cast<size_t>(out.width), src,
                static_cast<size_t>(out.width));
  }
  return true;
}

}  // namespace eng
