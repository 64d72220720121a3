#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"
#include "game/core/ColorScheme.h"
#include "game/core/LevelTheme.h"

namespace game {

// The content the scene builder fills in: templates, palettes, themes and shop sounds. Code only reads it.
class Data : public eng::Behaviour<Data> {
 public:
  eng::Ref<eng::GameObject> hit;             // perfect-landing effect template (carries Hit)
  std::vector<ColorScheme> colorScheme;      // at least one
  std::vector<LevelTheme> levelTheme;        // indexed by theme id; at least ten
  eng::Ref<eng::GameObject> plus1effect;     // small floating "+N" label template
  eng::Ref<eng::GameObject> plus1effectBig;  // big floating "+N" label template
  eng::AudioClipPtr snd_buyError;
  eng::AudioClipPtr snd_buySuccess;
};

}  // namespace game
