#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/EngineMath.h"

namespace eng {

enum class TextAlign { Left, Center, Right };

// A text label in DejaVu Sans (Latin and Cyrillic). "\n" breaks lines. With fitToText the object's
// rectangle takes the size of its text whenever the layout is rebuilt.
class Text : public Behaviour<Text> {
 public:
  const std::string& text() const { return text_; }
  void setText(std::string text);
  Color color{1.0f};
  float fontSize = 48.0f;  // canvas units
  TextAlign alignment = TextAlign::Center;
  float lineSpacing = 1.0f;
  bool fitToText = false;

  // Width and height the text needs, in canvas units.
  Vec2 PreferredSize() const;
  // Bumped when the text changes; layout and glyph caches key on it.
  uint32_t version() const { return version_; }

 private:
  std::string text_;
  uint32_t version_ = 0;
};

}  // namespace eng
