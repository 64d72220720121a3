#pragma once
#include <string>

#include "engine/scene/Component.h"

namespace game {

// Shares the best score as plain text through the system's share sheet (an Android intent).
class Sharing : public eng::Behaviour<Sharing> {
 public:
  // Builds and starts the share intent. Stops at the first bridge call that fails, with one
  // warning; nothing of the game changes either way. True when the intent was started.
  bool Share();

  // "I scored <best> points in the Hoplark \n\n <link>".
  static std::string ShareText(int best, const std::string& link);

  static constexpr const char* kSubject = "Hoplark";
  static constexpr const char* kChooserTitle = "Share Via";
};

}  // namespace game
