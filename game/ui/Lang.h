#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace eng {
class Text;
}

namespace game {

// Fills its object's text label, when it is created, with the Russian text on devices whose
// system language is Russian, Belarusian or Ukrainian and the English one everywhere else.
// The texts are written on one line: a backslash followed by n marks a line break.
class Lang : public eng::Behaviour<Lang> {
 public:
  // The text chosen and shown.
  std::string mainString;
  // English and Russian text (below, `::eng` names the engine: the field hides the namespace).
  std::string eng;
  std::string rus;

  // Whether a system language code reads Russian: "ru", "be" or "uk", in any case and with or
  // without a region ("ru-RU", "ru_RU", "RU").
  static bool ReadsRussian(const std::string& language);
  // The language part of a code, lower case: "ru-RU", "ru_RU" and "RU" all give "ru".
  static std::string BaseLanguage(const std::string& code);
  // Every backslash followed by n becomes a line break.
  static std::string WithLineBreaks(const std::string& text);

 protected:
  void Awake() override;
  void Remap(const ::eng::CloneMap& map) override;

 private:
  ::eng::Ref<::eng::Text> txt_;
};

}  // namespace game
