/*
 * Moves a platform back and forth until the block lands on it, then builds the next one. The slide
 * is a function of game time, worked out from timer, amp and offset, so PositionAt can predict it
 * with the formulas Update uses. Player stops the landed platform, stores its width with InitSize
 * and calls CreatePlatform on it; Expand may widen it over the following frames. Widths are
 * remembered in two static values because the block turns a quarter on each jump and lands on two
 * of its axes in turn.
 */
#include "game/gameplay/Platform.h"

#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "game/core/Data.h"
#include "game/core/Globals.h"
#include "game/core/State.h"
#include "game/core/Sys.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/Player.h"
#include "game/world/Level.h"

namespace game {

float Platform::evenSize = 1.0f;
float Platform::oddSize = 1.0f;

namespace {
// How far below the bottom of the view a platform's centre may sink before it goes.
constexpr float kBelowViewMargin = 0.1f;
// Where a new platform waits, outside the view, until its first step puts it on its slide.
constexpr float kParkedX = 10.0f;
constexpr float kPlatformDepth = 0.25f;

float WorldWidth() { return Globals::cc ? Globals::cc->worldWidth : 0.0f; }

float CameraX() {
  if (Globals::cc && Globals::cc->cam) return Globals::cc->cam->transform().position().x;
  return 0.0f;
}

const LevelTheme* CurrentTheme() {
  if (!Globals::data) return nullptr;
  const auto& themes = Globals::data->levelTheme;
  // A negative id becomes a huge unsigned value, so the one bounds test rejects it too.
  const auto id = static_cast<size_t>(Globals::themeID);
  return id < themes.size() ? &themes[id] : nullptr;
}
}  // namespace

float Platform::Width() const { return transform().localScale().x; }

void Platform::Remap(const eng::CloneMap& map) {
  map(matShadow);
  map(audioS);
  map(ren);
}

void Platform::Start() {
  audioS = GetComponent<eng::AudioSource>();
  ren = GetComponent<eng::Renderer>();
  expandProcess = false;
  // Tiling by the scale keeps the pattern's size: a platform 0.4 wide shows 0.4 of the texture
  // instead of squeezing the whole of it.
  if (ren) ren->material().mainTextureScale = {transform().localScale().x, transform().localScale().y};
}

Platform* Platform::CreatePlatform() {
  Level& level = *Globals::level;
  eng::GameObject* clone = scene().Clone(*level.platform_pfb, eng::Vec3(0.0f), eng::Vec3(0.0f));
  Platform* n = clone->GetComponent<Platform>();

  if (const LevelTheme* theme = CurrentTheme()) {
    eng::Material& m = clone->GetComponent<eng::Renderer>()->material();
    m.mainTexture = theme->platform;
    m.SetTexture("_MaskTex", theme->platformMask);
  }
  n->isEven = !isEven;
  eng::Transform& nt = clone->transform();
  const eng::Vec3 templateScale = nt.localScale();
  // The new platform takes the width remembered for its own parity, not the one just stored for
  // the platform landed on.
  nt.setLocalScale({n->isEven ? evenSize : oddSize, templateScale.y, templateScale.z});
  n->timer = engine().time().time();
  // Half the view plus half the platform puts both ends of the slide just out of sight: a view of
  // 1.6875 and a width of 1 give 1.34375.
  n->amp = WorldWidth() * 0.5f + n->Width() * 0.5f;
  n->offset = n->amp * static_cast<float>(Sys::RandomSign(engine().random()));
  n->isMoving = true;
  nt.SetParent(&level.transform(), true);

  const eng::Transform& pt = transform();
  const float blockHeight = Globals::player ? Globals::player->height : 0.0f;
  // Uses the block's height from this landing; nextHeight has already moved on to the next jump.
  // The new centre lies 0.5 above the top of the block standing here.
  nt.setPosition({kParkedX, pt.position().y + pt.localScale().y * 0.5f + blockHeight + 0.5f, kPlatformDepth});
  return n;
}

void Platform::Config() {
  amp = WorldWidth() * 0.5f + Width() * 0.5f;
  offset = amp * static_cast<float>(Sys::RandomSign(engine().random()));
  const eng::Vec3 p = transform().position();
  transform().setPosition({offset, p.y, p.z});
  timer = engine().time().time();
}

void Platform::Run() {
  timer = engine().time().time();
  amp = WorldWidth() * 0.5f + Width() * 0.5f;
  offset = amp * static_cast<float>(Sys::RandomSign(engine().random()));
  const eng::Vec3 p = transform().position();
  transform().setPosition({offset, p.y, p.z});
  isMoving = true;
}

void Platform::Stop() { isMoving = false; }

void Platform::InitSize(float w) {
  if (isEven) evenSize = w;
  else oddSize = w;
}

// Starts at 2 * amp for offset = +amp and at 0 for -amp, then grows steadily; PingPong turns it
// into the two-way slide.
float Platform::Phase(float gameTime) const { return (gameTime - timer) * speed + amp + offset; }

// Must stay in step with the two branches of Update, or predictions part from the real motion.
float Platform::PositionAt(float gameTime) const {
  if (!isMoving) return transform().position().x;
  const float phase = Phase(gameTime);
  if (Globals::gameState == State::gameOver) return oldPos + (phase - lastDist) * static_cast<float>(dirSign);
  return eng::PingPong(phase, 2.0f * amp) - amp + CameraX();
}

void Platform::Update() {
  eng::Transform& t = transform();
  if (isMoving) {
    const float phase = Phase(engine().time().time());
    const eng::Vec3 p = t.position();
    if (Globals::gameState == State::gameOver) {
      // Missed: keep going the last way, no more turning or following the camera.
      t.setPosition({oldPos + (phase - lastDist) * static_cast<float>(dirSign), p.y, p.z});
    } else {
      // With amp 1, phase 2.5 folds to 1.5 and gives x = 0.5 plus the camera's x, on the way back
      // left.
      const float x = eng::PingPong(phase, 2.0f * amp) - amp + CameraX();
      t.setPosition({x, p.y, p.z});
      dSpeed = x - oldPos;
      oldPos = x;
      dirSign = dSpeed < 0.0f ? -1 : 1;
      // oldPos, dirSign and lastDist freeze at the last step before a miss, and the straight run
      // counts from them.
      lastDist = phase;
    }
  }

  if (!mainCamera_) mainCamera_ = eng::Camera::Main(scene());
  // The block's next platform stays, however low it sits: on a wide screen the view is short and
  // the camera's climb would otherwise take the platform away while the block is in the air. Such
  // a platform (the one sliding, mostly) need not work out its height at all.
  if (expandProcess || (Globals::player && Globals::player->nextPlatform.Get() == this)) return;
  const float size = mainCamera_ ? mainCamera_->orthographicSize : 0.0f;
  const float camY = (Globals::cc && Globals::cc->cam) ? Globals::cc->cam->transform().position().y : 0.0f;
  // orthographicSize is half the view's height: at 1.5 a platform goes once its centre is more
  // than 1.6 below the camera.
  if (t.position().y - camY < -(size + kBelowViewMargin)) scene().Destroy(&gameObject());
}

eng::Routine Platform::Expand() {
  // Runs on the block's component: hold this platform by handle, it may go while we wait.
  const eng::Ref<Platform> self(this);
  eng::Engine& e = engine();

  bool done = false;
  const float start = e.time().time();
  const float duration = kExpandDuration;
  const float src = Width();
  // 0.7 widens to 0.9, but 0.9 only to 1.0; at full width the loop is skipped and just the final
  // writes run.
  const float dest = eng::Clamp(src + kExpandStep, 0.0f, 1.0f);
  const eng::Ref<Player> block = Globals::player;
  const eng::Ref<eng::Renderer> blockRen = block ? block->GetRenderer() : nullptr;
  const eng::Vec2 o = blockRen ? blockRen->material().mainTextureOffset : eng::Vec2(0.0f);
  expandProcess = true;

  if (src < dest) {
    eng::AudioSource* audio = audioS ? audioS.Get() : GetComponent<eng::AudioSource>();
    if (audio) {
      audio->volume = 1.0f;
      const LevelTheme* theme = CurrentTheme();
      if (theme && !theme->soundSet.expand.empty()) {
        const auto& clips = theme->soundSet.expand;
        audio->clip = clips[static_cast<size_t>(e.random().Range(0, static_cast<int>(clips.size())))];
        audio->Play();
      }
    }
    eng::Renderer* ownRen = ren ? ren.Get() : GetComponent<eng::Renderer>();
    const eng::Ref<eng::AudioSource> audioRef = audio;
    const eng::Ref<eng::Renderer> ownRenRef = ownRen;

    while (true) {
      const float k = (e.time().time() - start) * (1.0f / duration);
      if (k > 1.0f) done = true;
      const float w = Sys::SmoothLerp(src, dest, k);
      if (audioRef) audioRef->volume = eng::Lerp(1.0f, 0.0f, k);

      eng::Transform& pt = self->transform();
      const eng::Vec3 ps = pt.localScale();
      pt.setLocalScale({w, ps.y, ps.z});

      if (block) {
        eng::Transform& bt = block->transform();
        eng::Vec3 bs = bt.localScale();
        // Even platforms meet the block's local x axis, odd ones its local y.
        if (self->isEven) bs.x = w;
        else bs.y = w;
        bt.setLocalScale(bs);
        if (blockRen) {
          eng::Material& bm = blockRen->material();
          // Worked out from the starting offset o each time, so steps do not add up; the offset
          // reaches 0 as the scale reaches 1.
          bm.mainTextureOffset = {eng::Lerp(o.x, 0.0f, bs.x), eng::Lerp(o.y, 0.0f, bs.y)};
          bm.mainTextureScale = {bs.x, bs.y};
        }
      }
      if (ownRenRef) ownRenRef->material().mainTextureScale.x = w;

      co_await eng::NextFrame{};
      if (!self) co_return;
      if (done) break;
    }
  }

  eng::Transform& pt = self->transform();
  const eng::Vec3 ps = pt.localScale();
  pt.setLocalScale({dest, ps.y, ps.z});
  // The next platform of this parity starts at the widened width.
  self->InitSize(dest);
  self->expandProcess = false;
}

}  // namespace game
