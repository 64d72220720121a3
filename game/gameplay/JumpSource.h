#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/CloneMap.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace eng {
class AudioSource;
}

namespace game {

// Plays the jump sound: one clip of `clip` at random, at a random pitch. Needs at least one clip.
class JumpSource : public eng::Behaviour<JumpSource> {
 public:
  // Element 0 is replaced by the current theme's jump clip whenever the theme changes.
  std::vector<eng::AudioClipPtr> clip;

  void Play();

 protected:
  void Awake() override;
  void Remap(const eng::CloneMap& map) override;

 private:
  eng::Ref<eng::AudioSource> aud;
};

}  // namespace game
