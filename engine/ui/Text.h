#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/EngineMath.h"

namespace eng {

enum class TextAlign { Left, Center, Right };

// A text label in DejaVu Sans (Latin and Cyrillic). "\n" breaks lines. With fitToText the object's
// rectangle takes the size of its text whenever the layout is rebuilt.
// Lines are aligned across the rectangle by `alignment`; the block of lines is centred vertically.
class Text : public Behaviour<Text> {
 public:
  using NoSubclasses = Text;

  const std::string& text() const { return text_; }
  void setText(std::string text);
  Color color{1.0f};
  // A soft halo drawn beneath the glyphs so the label reads on any background; its alpha is
  // multiplied by the label's. Alpha 0: none.
  Color outline{0.0f, 0.0f, 0.0f, 0.0f};
  float fontSize = 48.0f;  // canvas units
  TextAlign alignment = TextAlign::Center;
  float lineSpacing = 1.0f;
  bool fitToText = false;

  // Width and height the text needs, in canvas units: the widest line's advance by the number of
  // lines times the line height. Measured without a GPU; (0, 0) when the UI system has no font.
  Vec2 PreferredSize() const;
  // Bumped when the text changes; layout and glyph caches key on it.
  uint32_t version() const { return version_; }

 private:
  std::string text_;
  uint32_t version_ = 0;
  // Last measurement and what it was made for; labels are measured every layout.
  mutable Vec2 measured_{0.0f};
  mutable uint32_t measuredVersion_ = 0;
  mutable float measuredFontSize_ = 0.0f;
  mutable float measuredLineSpacing_ = 0.0f;
  mutable bool measuredValid_ = false;
};

}  // namespace eng
