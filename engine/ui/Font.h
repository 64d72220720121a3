#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scene/EngineMath.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace eng {

// An 8-bit coverage image of one glyph, rows top first, with its placement in pixels.
struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int left = 0;  // from the pen position to the image's left edge
  int top = 0;   // from the baseline up to the image's top edge
  std::vector<uint8_t> coverage;
};

// A TrueType face opened with FreeType. Metrics are per unit of font size (an "em"), taken from
// the unhinted outlines so that measuring needs no rendering and no particular pixel size.
class Font {
 public:
  // An unreadable file gives a font that is not valid and measures everything as 0.
  explicit Font(const std::string& path);
  // The font at `path`, opened once per thread and shared by the sessions that thread runs one
  // after another (a score verifier builds a session per job): opening a face maps the whole file
  // and sets FreeType up again. A file changed on disk since is opened afresh. Fonts are not
  // shared across threads, as FreeType faces may not be used from two at once.
  static std::shared_ptr<Font> Open(const std::string& path);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  bool IsValid() const { return face_ != nullptr; }
  // Distance between baselines, and the heights above and below the baseline (descender < 0), per em.
  float lineHeight() const { return lineHeight_; }
  float ascender() const { return ascender_; }
  float descender() const { return descender_; }

  // The font's glyph for a code point (0 is its missing-glyph box). Control characters map to 0.
  uint32_t GlyphIndex(uint32_t codepoint);
  // Pen advance of a code point per em; 0 for control characters. Cached after the first query.
  float Advance(uint32_t codepoint);
  // Kerning between two glyphs drawn one after the other, per em (negative: closer), from the
  // font's kerning table; 0 when the font has none for the pair.
  float Kerning(uint32_t leftGlyph, uint32_t rightGlyph) const;
  // Width of a line of UTF-8 text, per em: the advances plus the kerning between neighbours.
  // Labels are measured every frame but rarely change, so recent lines' widths are remembered.
  float LineAdvance(std::string_view line);
  // Widest line by number of lines times lineHeight * lineSpacing, in units of fontSize.
  Vec2 Measure(std::string_view text, float fontSize, float lineSpacing);

  // Renders a glyph `pixelSize` pixels to the em into `out` (its buffer is reused). False on failure.
  bool Rasterize(uint32_t glyphIndex, int pixelSize, GlyphBitmap& out);

 private:
  struct Metrics {
    uint32_t glyph = 0;
    float advance = -1.0f;  // < 0: not looked up yet
  };
  Metrics& Lookup(uint32_t codepoint);

  FT_LibraryRec_* library_ = nullptr;
  FT_FaceRec_* face_ = nullptr;
  float unitsPerEm_ = 1.0f;
  float lineHeight_ = 0.0f;
  float ascender_ = 0.0f;
  float descender_ = 0.0f;
  int rasterSize_ = 0;
  bool hasKerning_ = false;
  // Latin and Cyrillic sit below U+0530: a flat table; anything else goes to the map.
  static constexpr uint32_t kTableSize = 0x530;
  std::vector<Metrics> table_;
  std::unordered_map<uint32_t, Metrics> others_;
  struct LineHash {
    using is_transparent = void;
    size_t operator()(std::string_view line) const { return std::hash<std::string_view>{}(line); }
  };
  static constexpr size_t kMaxRememberedLines = 512;  // a counting label must not grow it forever
  static constexpr size_t kMaxRememberedPairs = 8192;
  std::unordered_map<std::string, float, LineHash, std::equal_to<>> lineWidths_;
  // Pairs already asked for (left glyph << 32 | right glyph): drawing asks for every pair each frame.
  mutable std::unordered_map<uint64_t, float> kerningPairs_;
};

}  // namespace eng
