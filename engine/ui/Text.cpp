#include "engine/ui/Text.h"

namespace eng {

void Text::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  ++version_;
}

Vec2 Text::PreferredSize() const { return Vec2(0.0f); }

}  // namespace eng
