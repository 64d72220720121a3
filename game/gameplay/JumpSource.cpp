/*
 * Plays a random clip at a pitch from 0.9 to 1.1, or nothing without a source or clips.
 */
#include "game/gameplay/JumpSource.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/Engine.h"

namespace game {

void JumpSource::Awake() { aud = GetComponent<eng::AudioSource>(); }

void JumpSource::Remap(const eng::CloneMap& map) { map(aud); }

void JumpSource::Play() {
  if (!aud || clip.empty()) return;
  eng::Random& random = engine().random();
  // The int Range excludes its upper end.
  aud->clip = clip[static_cast<size_t>(random.Range(0, static_cast<int>(clip.size())))];
  aud->pitch = random.Range(0.9f, 1.1f);
  aud->Play();
}

}  // namespace game
