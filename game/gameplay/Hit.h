#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/CloneMap.h"
#include "engine/scene/Component.h"
#include "engine/scene/EngineMath.h"
#include "engine/scene/Handle.h"

namespace eng {
class AudioSource;
class SpriteRenderer;
}  // namespace eng

namespace game {

// The perfect-landing effect: a frame as wide as the block that fades out in 0.5 s, with a tone
// whose pitch rises along a streak. Also keeps the streak counter.
class Hit : public eng::Behaviour<Hit> {
 public:
  eng::Ref<eng::SpriteRenderer> midSprite;  // fades out
  eng::Ref<eng::SpriteRenderer> leftSprite;
  eng::Ref<eng::SpriteRenderer> rightSprite;
  std::vector<eng::AudioClipPtr> tones;  // unused

  static int tone;      // tones since the last Reset
  static float pitch;   // pitch of the next tone; below 1 counts as 1
  static int sequence;  // perfect landings in a row

  // Clones the effect onto the block's platform (just landed on) and raises the streak.
  static void Create();
  // Starts the streak and the scale of tones again.
  static void Reset();

 protected:
  void Start() override;
  void Update() override;
  void Remap(const eng::CloneMap& map) override;

 private:
  eng::Ref<eng::AudioSource> audioS;
  float timer = 0.0f;
  eng::Vec3 startScale{1.0f};
};

}  // namespace game
