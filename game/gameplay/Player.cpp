/*
 * Runs the block through jump, landing test and scoring. Update starts a jump on a tap or space
 * and steps it each frame by turning a temporary pivot; when it ends, CheckOffset compares the
 * block with nextPlatform and picks a perfect landing, a cut or a miss. After a landing
 * SetNextPlatform stores the width and creates the next target; a miss lets the block fall, saves
 * the round through Progress and starts the reset routine. The block keeps its turn between jumps,
 * so GetScale and SetScale work along world x, not on a fixed scale axis.
 */
#include "game/gameplay/Player.h"

#include <limits>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"
#include "game/core/Data.h"
#include "game/core/GameController.h"
#include "game/core/Globals.h"
#include "game/core/Progress.h"
#include "game/core/State.h"
#include "game/core/Sys.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/Hit.h"
#include "game/gameplay/JumpSource.h"
#include "game/gameplay/Platform.h"
#include "game/gameplay/Split.h"
#include "game/services/Leaderboard.h"
#include "game/ui/GameMenu.h"
#include "game/ui/ScoreUI.h"
#include "game/world/BgElement.h"
#include "game/world/Level.h"

namespace game {

namespace {
// The block's physics layer and that of platforms and floor; a miss switches the pair off.
constexpr int kBlockLayer = 8;
constexpr int kStackLayer = 10;

void SetStackCollision(eng::Engine& engine, bool enabled) {
  if (auto* physics = engine.system<eng::PhysicsWorld>())
    physics->IgnoreLayerCollision(kBlockLayer, kStackLayer, !enabled);
}

// World x expressed in t's own axes (rotation only).
eng::Vec3 WorldXInLocal(const eng::Transform& t) { return t.InverseTransformDirection(eng::Vec3(1.0f, 0.0f, 0.0f)); }
}  // namespace

eng::Renderer* Player::GetRenderer() const { return ren ? ren.Get() : GetComponent<eng::Renderer>(); }

void Player::Awake() {
  srcPos = transform().position().y;
  startPosition = transform().position();
  audioS = GetComponent<eng::AudioSource>();
  ren = GetComponent<eng::Renderer>();
  nextHeight = 1.0f;
}

void Player::Remap(const eng::CloneMap& map) {
  map(nextPlatform);
  map(jumpSrc);
  map(audioS);
  map(oldParent);
  map(jumpPivot);
  map(ren);
}

void Player::Update() {
  const eng::Input& input = engine().input();
  if (Globals::gameState == State::game && Globals::clickable &&
      (input.GetKeyDown(eng::Key::Space) || input.PointerWentDown()))
    Jump();
  UpdateJump();
}

void Player::Jump() {
  if (jumpFlag || isExpanding) return;
  jumpTimer = engine().time().time();
  jumpFlag = true;

  // The pivot sits unrotated at the block's centre, so turning it from 0 to -90 adds a quarter
  // turn to whatever rotation the block already has.
  eng::GameObject* pivot = scene().CreateObject("Player jump pivot");
  pivot->transform().setLocalEulerAngles(eng::Vec3(0.0f));
  pivot->transform().setPosition(transform().position());
  jumpPivot = pivot;

  eng::Transform* parent = transform().parent();
  oldParent = parent ? &parent->gameObject() : nullptr;
  transform().SetParent(&pivot->transform(), true);

  // Without a platform to aim at the block hops in place, and the landing finds nothing: a miss.
  Platform* next = nextPlatform.Get();
  if (next) {
    const eng::Transform& nt = next->transform();
    // The target is the platform's top plus half the block's height after the quarter turn: a
    // platform at 1.0, 0.2 high, with nextHeight 0.8 gives 1.0 + 0.1 + 0.4 = 1.5.
    destPos = nt.position().y + nt.localScale().y * 0.5f + nextHeight * 0.5f;
  } else {
    destPos = srcPos;
  }
  // Kept for CreatePlatform, because the landing overwrites nextHeight first.
  height = nextHeight;

  if (jumpSrc) jumpSrc->Play();
  if (Globals::cc) Globals::cc->newHeight = destPos;

  oldPlatformColor = GetRenderer()->material().color;
  const eng::Renderer* nextRen = next ? next->GetComponent<eng::Renderer>() : nullptr;
  newPlatformColor = nextRen ? nextRen->material().color : oldPlatformColor;
}

void Player::UpdateJump() {
  if (!jumpFlag) return;
  const float k = (engine().time().time() - jumpTimer) * kJumpRate;

  eng::Transform& pivot = jumpPivot->transform();
  const eng::Vec3 p = pivot.position();
  pivot.setPosition({p.x, eng::Lerp(srcPos, destPos, k) + jumpCurve.Evaluate(k), p.z});
  const eng::Vec3 r = pivot.localEulerAngles();
  pivot.setLocalEulerAngles({r.x, r.y, eng::Lerp(0.0f, -90.0f, k)});

  GetRenderer()->material().color = eng::Lerp(oldPlatformColor, newPlatformColor, k);

  if (k >= 1.0f) {
    jumpFlag = false;
    // The block leaves the pivot before the pivot is destroyed, or it would go with it.
    transform().SetParent(oldParent ? &oldParent->transform() : nullptr, true);
    scene().Destroy(jumpPivot.Get());
    jumpPivot.Reset();
    if (CheckOffset()) SetNextPlatform();
  }
}

// Undoes what a miss did to the body: kinematic again, at rest and colliding with the stack.
// nextPlatform and the scores are not touched here.
void Player::Reset() {
  transform().setPosition(startPosition);
  transform().setLocalEulerAngles(eng::Vec3(0.0f));
  transform().setLocalScale(eng::Vec3(1.0f));
  srcPos = transform().position().y;
  if (auto* body = GetComponent<eng::Rigidbody2D>()) {
    body->setKinematic(true);
    body->setVelocity(eng::Vec2(0.0f));
    body->setAngularVelocity(0.0f);
  }
  SetStackCollision(engine(), true);
  nextHeight = 1.0f;
}

// Returns true for a landing and false for a miss, making the score, streak and state changes
// itself. A landing sets nextHeight to the width along world x, since the next quarter turn stands
// that side up.
bool Player::CheckOffset() {
  eng::Transform& block = transform();
  Platform* next = nextPlatform.Get();
  bool result;
  // A platform that has gone (nothing should remove it, but a handle can outlive its target) is
  // never landed on: the infinite distance makes it a miss.
  const float d =
      next ? Sys::MathDist(block.position().x, next->transform().position().x) : std::numeric_limits<float>::infinity();

  if (static_cast<double>(d) < kPerfectDistance) {
    eng::Transform& nt = next->transform();
    const eng::Vec3 np = nt.position();
    // The platform is moved under the block, not the block over it, and no width is lost.
    // Hit::Create must follow, as it places the effect by the platform.
    nt.setPosition({block.position().x, np.y, np.z});
    Hit::Create();
    nextHeight = GetScale(block);
    if (Hit::sequence >= 6) {
      // Expand takes several frames, so the final height is worked out now: 0.7 gives 0.9, the
      // same target Expand reaches.
      nextHeight = eng::Clamp01(GetScale(block) + Platform::kExpandStep);
      StartRoutine(next->Expand());
    }
    // Landings 1 to 5 of a streak earn 2 points, 6 to 10 earn 3, later ones 4; Hit::Create has
    // already counted this one.
    const int points = Hit::sequence < 6 ? 2 : (Hit::sequence < 11 ? 3 : 4);
    Globals::scoreLevel = Sys::SaturatingAdd(Globals::scoreLevel, points);
    Globals::scoreTotal = Sys::SaturatingAdd(Globals::scoreTotal, points);
    Globals::scoreUI->SetScore(Globals::scoreLevel);
    Globals::scoreUI->CreatePlus1Effect(points);
    result = true;
  } else if (d < GetScale(block)) {
    Slice();
    Hit::Reset();
    Globals::scoreLevel = Sys::SaturatingAdd(Globals::scoreLevel, 1);
    Globals::scoreTotal = Sys::SaturatingAdd(Globals::scoreTotal, 1);
    Globals::scoreUI->SetScore(Globals::scoreLevel);
    Globals::scoreUI->CreatePlus1Effect(1);
    nextHeight = GetScale(block);
    result = true;
  } else {
    engine().log().Info("Game Over!");
    Globals::gameState = State::gameOver;
    if (auto* body = GetComponent<eng::Rigidbody2D>()) {
      body->setKinematic(false);
      const float a = (block.localScale().x + block.localScale().y) * 0.5f;
      body->AddTorque(a * -15.0f, eng::ForceMode2D::Force);
      // Larger blocks get more: at a = 1 the torque is -15 and the force -200, at 0.5 they are
      // -7.5 and -175.
      body->AddForce({0.0f, eng::Lerp(-150.0f, -200.0f, a)}, eng::ForceMode2D::Force);
    }
    SetStackCollision(engine(), false);
    Hit::Reset();

    const bool newBest = Globals::scoreLevel > Globals::scoreBest;
    if (newBest) {
      Globals::scoreBest = Globals::scoreLevel;
      if (Globals::menu && Globals::menu->txt_newRecordValue)
        Globals::menu->txt_newRecordValue->setText(std::to_string(Globals::scoreBest));
    }
    // Best score, total and digest land together; the new best is on disk before it is reported.
    Progress::SaveRoundEnd(newBest);
    if (newBest && Globals::leaderboard) Globals::leaderboard->SendScore();
    // Follows the save, which can change the total by merging stored points.
    if (Globals::menu) Globals::menu->CheckLevelButtonsState();
    StartRoutine(Globals::gc->ResetGame(0.5f));
    result = false;
  }

  if (Globals::scoreLevel >= 1) StartRoutine(Globals::scoreUI->HideBest());
  return result;
}

void Player::SetNextPlatform() {
  Platform& landed = *nextPlatform;
  landed.isMoving = false;
  landed.InitSize(GetScale(transform()));
  Platform* created = landed.CreatePlatform();
  nextPlatform = created;

  // Growth test and colour of the new platform, both against the panel that was newest before it.
  Level& level = *Globals::level;
  BgElement* newest = level.lastBgElem.Get();
  const float blockY = transform().position().y;
  if (newest) {
    // Worked out before CreateBgElement can replace lastBgElem; newest and t stay with the old
    // panel for the colour below, where t = 0 gives its own platform colour and t = 1 that of the
    // panel before it.
    const float t = Level::ClimbFactor(*newest, blockY);
    if (!(t > 0.0f)) level.CreateBgElement();
    const BgElement* below = newest->prev ? newest->prev.Get() : newest;
    if (newest->colors && below->colors)
      created->GetComponent<eng::Renderer>()->material().color =
          eng::Lerp(newest->colors->platform, below->colors->platform, t);
  }
  srcPos = blockY;
}

// Measures the extent along world x: after a quarter turn world x is the local y axis, so a scale
// of (0.6, 1.0) yields 1.0.
float Player::GetScale(const eng::Transform& t) {
  const eng::Vec3 v = WorldXInLocal(t);
  const eng::Vec3& s = t.localScale();
  return glm::length(eng::Vec3(s.x * v.x, s.y * v.y, s.z * v.z));
}

void Player::SetScale(eng::Transform& t, float scale) {
  const eng::Vec3 a = glm::abs(WorldXInLocal(t));
  eng::Vec3 s = t.localScale();
  if (a.x > 0.5f) s.x = scale;
  else if (a.y > 0.5f) s.y = scale;
  else if (a.z > 0.5f) s.z = scale;
  else return;
  t.setLocalScale(s);
}

void Player::TrimTexture(eng::Renderer& r, float trim) {
  const eng::Transform& t = r.transform();
  const eng::Vec2 sc(t.localScale().x, t.localScale().y);
  const eng::Vec3 v = WorldXInLocal(t);
  // The sign says which side was cut. Where the local axis runs against world x the texture does
  // too, so the sign flips; a negative result clamps to 0 because cutting the far end needs no
  // shift.
  if (v.x < -0.5f || v.y < -0.5f) trim = -trim;
  const float k = eng::Clamp01(trim);
  // Every renderer holds its own material copy, so this touches no other object.
  eng::Material& m = r.material();
  m.mainTextureScale = sc;
  if (glm::abs(v.x) > 0.5f) m.mainTextureOffset += eng::Vec2(k, 0.0f);
  else if (glm::abs(v.y) > 0.5f) m.mainTextureOffset += eng::Vec2(0.0f, k);
}

void Player::Slice() {
  eng::Transform& block = transform();
  const Platform& next = *nextPlatform;
  const eng::Transform& nt = next.transform();
  const float bx = block.position().x;
  const float px = nt.position().x;

  const float d = glm::abs(glm::max(bx, px) - glm::min(bx, px));
  SetScale(block, GetScale(block) - d);
  const float s = eng::Sign(px - bx);
  block.Translate({d * 0.5f * s, 0.0f, 0.0f});

  eng::GameObject* piece = CreateSplit();
  eng::Transform& pt = piece->transform();
  SetScale(pt, d);
  eng::Vec3 pp = pt.position();
  pt.setPosition({px - s * (nt.localScale().x * 0.5f + GetScale(pt) * 0.5f), pp.y, pp.z});
  pp = pt.position();
  // Nudges the piece down and away from the block, so that it does not start flush with the cut
  // edge.
  pt.setPosition(pp + eng::Vec3(eng::Sign(pp.x - block.position().x) * 0.005f, -0.07f, 0.0f));

  eng::Renderer* pieceRen = piece->GetComponent<eng::Renderer>();
  pieceRen->material().color = next.GetComponent<eng::Renderer>()->material().color;
  // Both trims come after the clone, so each starts from the same texture offset; the piece's trim
  // is the width the block kept.
  TrimTexture(*GetRenderer(), d * s);
  TrimTexture(*pieceRen, -(GetScale(block) * s));
  if (auto* body = piece->GetComponent<eng::Rigidbody2D>()) body->AddForce({0.0f, -100.0f}, eng::ForceMode2D::Force);
}

eng::GameObject* Player::CreateSplit() {
  eng::Scene& s = scene();
  eng::GameObject* piece = s.Clone(gameObject(), transform().position(), transform().eulerAngles());
  piece->setName("Split");
  piece->AddComponent<Split>();
  if (auto* body = piece->GetComponent<eng::Rigidbody2D>()) body->setKinematic(false);
  // The copy carries a Player of its own, which would answer taps as well.
  if (auto* copy = piece->GetComponent<Player>()) s.Destroy(copy);
  for (eng::Transform* child : piece->transform().children()) s.Destroy(&child->gameObject());

  eng::Random& random = engine().random();
  if (audioS) {
    audioS->pitch = random.Range(0.85f, 0.95f);
    const auto& clips = Globals::data->levelTheme[static_cast<size_t>(Globals::themeID)].soundSet.split;
    if (!clips.empty()) {
      audioS->clip = clips[static_cast<size_t>(random.Range(0, static_cast<int>(clips.size())))];
      audioS->Play();
    }
  }
  return piece;
}

}  // namespace game
