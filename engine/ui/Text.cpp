/*
 * Holds a label's string and caches its measured size, which stays valid until the string's
 * version, the font size or the line spacing differs.
 */
#include "engine/ui/Text.h"

#include "engine/scene/Engine.h"
#include "engine/ui/UiSystem.h"

namespace eng {

void Text::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  ++version_;
}

Vec2 Text::PreferredSize() const {
  if (measuredValid_ && measuredVersion_ == version_ && measuredFontSize_ == fontSize &&
      measuredLineSpacing_ == lineSpacing)
    return measured_;
  const UiSystem* ui = engine().system<UiSystem>();
  if (!ui) return Vec2(0.0f);
  measured_ = ui->MeasureText(text_, fontSize, lineSpacing);
  measuredVersion_ = version_;
  measuredFontSize_ = fontSize;
  measuredLineSpacing_ = lineSpacing;
  // Without a font the result is not kept as valid, so the next call measures again.
  measuredValid_ = ui->hasFont();
  return measured_;
}

}  // namespace eng
