/*
 * Draws labels as textured glyph quads in stages: a label's scale on screen picks one of the
 * shared atlases, its glyphs are rasterised there, new pixels are uploaded, and only then are
 * quads laid out line by line. The last stage looks glyphs up without adding them, so one that was
 * not prepared leaves a gap as wide as its advance. Layout runs in the label's own units; each
 * corner is mapped to the screen at the end.
 */
#include "engine/ui/TextPainter.h"

#include <string>

#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace eng {

GlyphAtlas* TextPainter::AtlasFor(float pixelsPerEm) {
  // Written as a negation so that NaN is turned away along with sizes under one pixel.
  if (!(pixelsPerEm >= 1.0f)) return nullptr;
  size_t bucket = kPixelSizes.size() - 1;  // bigger labels scale the largest size up
  // The first size that fits wins, so the sizes must stay in ascending order: 20.5 takes 20 (limit
  // 21), 22 takes 24.
  for (size_t i = 0; i < kPixelSizes.size(); ++i) {
    // A little slack keeps a label just over a size from doubling the atlas work.
    if (pixelsPerEm <= static_cast<float>(kPixelSizes[i]) * 1.05f) {
      bucket = i;
      break;
    }
  }
  auto& atlas = atlases_[bucket];
  if (!atlas)
    atlas = std::make_unique<GlyphAtlas>(kPixelSizes[bucket], "ui-glyphs-" + std::to_string(kPixelSizes[bucket]));
  return atlas.get();
}

void TextPainter::Prepare(const Text& text, GlyphAtlas& atlas) {
  const std::string& s = text.text();
  for (size_t i = 0; i < s.size();) {
    const uint32_t cp = NextCodepoint(s, i);
    if (cp < 0x20) continue;
    const uint32_t index = font_.GlyphIndex(cp);
    atlas.Get(font_, index);
    // Same condition as the halo pass in Emit, which can only find halos made here.
    if (text.outline.a > 0.0f) atlas.GetHalo(font_, index);
  }
}

void TextPainter::Upload() {
  for (auto& atlas : atlases_)
    if (atlas) atlas->Upload();
}

bool TextPainter::overflowed() const {
  for (const auto& atlas : atlases_)
    if (atlas && atlas->overflowed()) return true;
  return false;
}

void TextPainter::Emit(const Text& text, GlyphAtlas& atlas, const glm::mat4& toScreen, const Vec2& rectMin,
                       const Vec2& rectMax, std::vector<OverlayQuad>& out) {
  const Texture* texture = atlas.texture();
  if (!texture) return;
  const std::string_view s = text.text();
  const float em = text.fontSize;
  const float lineHeight = font_.lineHeight() * em * text.lineSpacing;
  int lines = 1;
  // A trailing line break counts as one more, empty line and shifts the block up.
  for (char ch : s) lines += ch == '\n' ? 1 : 0;
  // Lines are centred as a block; each line's ink box (ascender to descender) is centred in its slot.
  const float blockTop = (rectMin.y + rectMax.y) * 0.5f + static_cast<float>(lines) * lineHeight * 0.5f;
  const float inkHeight = (font_.ascender() - font_.descender()) * em;
  // With em 10, line height 12, ascender 0.9 and descender -0.2, one line centred on 0 has its top
  // at 6, ink 11 high and its baseline at -3.5.
  const float firstBaseline = blockTop - (lineHeight - inkHeight) * 0.5f - font_.ascender() * em;
  const float pixelToLocal = em / static_cast<float>(atlas.pixelSize());
  const float invW = 1.0f / static_cast<float>(texture->width());
  const float invH = 1.0f / static_cast<float>(texture->height());
  const auto toScreenPoint = [&](float x, float y) {
    const glm::vec4 p = toScreen * glm::vec4(x, y, 0.0f, 1.0f);
    return Vec2(p.x, p.y);
  };

  // Halos first, all of them, so that no halo darkens a neighbouring glyph.
  const Color haloColor(text.outline.r, text.outline.g, text.outline.b, text.outline.a * text.color.a);
  for (int pass = text.outline.a > 0.0f ? 0 : 1; pass < 2; ++pass) {
    const bool halo = pass == 0;
    size_t start = 0;
    for (int line = 0; line < lines; ++line) {
      size_t end = s.find('\n', start);
      if (end == std::string_view::npos) end = s.size();
      const std::string_view row = s.substr(start, end - start);
      const float width = font_.LineAdvance(row) * em;
      float pen = rectMin.x;
      if (text.alignment == TextAlign::Center) pen = (rectMin.x + rectMax.x - width) * 0.5f;
      if (text.alignment == TextAlign::Right) pen = rectMax.x - width;
      const float baseline = firstBaseline - static_cast<float>(line) * lineHeight;
      // Reset on each line, so no glyph is kerned against the end of the line above.
      uint32_t previous = 0;  // glyph before this one on the line, for kerning
      for (size_t i = 0; i < row.size();) {
        const uint32_t cp = NextCodepoint(row, i);
        const uint32_t index = font_.GlyphIndex(cp);
        pen += font_.Kerning(previous, index) * em;
        previous = index;
        const AtlasGlyph* glyph = cp < 0x20 ? nullptr : (halo ? atlas.FindHalo(index) : atlas.Find(index));
        if (glyph && glyph->width > 0) {
          const float x0 = pen + static_cast<float>(glyph->left) * pixelToLocal;
          const float x1 = x0 + static_cast<float>(glyph->width) * pixelToLocal;
          // y grows upwards here and in the atlas, so the quad's bottom edge pairs with v0 and no
          // flip is needed.
          const float y1 = baseline + static_cast<float>(glyph->top) * pixelToLocal;
          const float y0 = y1 - static_cast<float>(glyph->height) * pixelToLocal;
          const float u0 = static_cast<float>(glyph->x) * invW;
          const float u1 = static_cast<float>(glyph->x + glyph->width) * invW;
          const float v0 = static_cast<float>(glyph->y) * invH;
          const float v1 = static_cast<float>(glyph->y + glyph->height) * invH;
          OverlayQuad& q = out.emplace_back();
          q.texture = texture;
          q.corners[0] = toScreenPoint(x0, y0);
          q.corners[1] = toScreenPoint(x1, y0);
          q.corners[2] = toScreenPoint(x1, y1);
          q.corners[3] = toScreenPoint(x0, y1);
          q.uv[0] = {u0, v0};
          q.uv[1] = {u1, v0};
          q.uv[2] = {u1, v1};
          q.uv[3] = {u0, v1};
          q.color = halo ? haloColor : text.color;
          q.alphaOnly = true;
        }
        // Runs even when no quad was made, so spaces and glyphs missing from the atlas still take
        // their width.
        pen += font_.Advance(cp) * em;
      }
      // Steps over the line break; after the last line this passes the end of the string, but the
      // loop is then over.
      start = end + 1;
    }
  }
}

}  // namespace eng
