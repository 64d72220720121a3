/*
 * Shows and sounds a perfect landing and keeps the streak in static members, since each effect
 * object destroys itself. Create raises sequence at once, so the caller can read it straight
 * after; the clone's Start plays the tone and raises pitch for the next one. Update then fades the
 * middle sprite, follows the block's width and ends the object.
 */
#include "game/gameplay/Hit.h"

#include "engine/audio/AudioSource.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "game/core/Data.h"
#include "game/core/Globals.h"
#include "game/gameplay/Platform.h"
#include "game/gameplay/Player.h"

namespace game {

int Hit::tone = 0;
float Hit::pitch = 0.0f;
int Hit::sequence = 0;

void Hit::Create() {
  Player& player = *Globals::player;
  if (player.engine().showsNothing()) {
    // Nothing sees or hears the effect: only the streak it starts is kept, and its tone's pitch
    // as the effect's first step would leave it.
    if (pitch < 1.0f) pitch = 1.0f;
    tone += 1;
    pitch += 0.1f;
    sequence += 1;
    return;
  }
  const Platform& platform = *player.nextPlatform;
  const eng::Transform& pt = platform.transform();

  eng::GameObject* effect = player.scene().Clone(*Globals::data->hit, eng::Vec3(0.0f), eng::Vec3(0.0f));
  eng::Transform& t = effect->transform();
  t.setPosition({pt.position().x, pt.position().y + pt.localScale().y * 0.5f, t.position().z});
  t.setLocalScale({pt.localScale().x, t.localScale().y, t.localScale().z});
  sequence += 1;
}

void Hit::Reset() {
  tone = 0;
  pitch = 1.0f;
  sequence = 0;
}

void Hit::Remap(const eng::CloneMap& map) {
  map(midSprite);
  map(leftSprite);
  map(rightSprite);
  map(audioS);
}

void Hit::Start() {
  audioS = GetComponent<eng::AudioSource>();
  timer = engine().time().time();
  // pitch is 0 before any Reset; from 1 it rises by 0.1 a tone, so the sixth in a row plays at
  // 1.5.
  if (pitch < 1.0f) pitch = 1.0f;
  if (audioS) {
    audioS->pitch = pitch;
    audioS->Play();
  }
  tone += 1;
  pitch += 0.1f;
  startScale = transform().localScale();
}

void Hit::Update() {
  const float elapsed = engine().time().time() - timer;
  const float a = eng::Lerp(1.0f, 0.0f, elapsed * 2.0f);
  if (midSprite) {
    eng::Color c = midSprite->color();
    c.a = a;
    midSprite->setColor(c);
  }
  if (Globals::player) {
    const eng::Vec3 s = transform().localScale();
    transform().setLocalScale({Player::GetScale(Globals::player->transform()), s.y, s.z});
  }
  // The object outlasts its fade until the tone has ended, which destroying it earlier would cut
  // off.
  if (elapsed > 1.0f && !(audioS && audioS->isPlaying())) scene().Destroy(&gameObject());
}

}  // namespace game
