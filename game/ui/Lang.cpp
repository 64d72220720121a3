/*
 * Picks one of two texts by the device language and puts it into the label on the same object,
 * once, in Awake. BaseLanguage strips the code for ReadsRussian to compare, and WithLineBreaks
 * converts the chosen text.
 */
#include "game/ui/Lang.h"

#include <cctype>

#include "engine/scene/CloneMap.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Text.h"

namespace game {

std::string Lang::BaseLanguage(const std::string& code) {
  std::string base;
  for (const char c : code) {
    if (c == '-' || c == '_' || c == '.' || c == '@') break;
    // The cast matters: tolower is undefined for negative char values.
    base.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return base;
}

bool Lang::ReadsRussian(const std::string& language) {
  const std::string base = BaseLanguage(language);
  return base == "ru" || base == "be" || base == "uk";
}

std::string Lang::WithLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end, or before another letter, is copied unchanged.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

void Lang::Awake() {
  txt_ = GetComponent<::eng::Text>();
  if (!txt_) return;
  std::string& chosen = ReadsRussian(engine().device().language) ? rus : eng;
  chosen = WithLineBreaks(chosen);
  mainString = chosen;
  txt_->setText(mainString);
}

void Lang::Remap(const ::eng::CloneMap& map) { map(txt_); }

}  // namespace game
