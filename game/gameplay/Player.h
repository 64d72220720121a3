#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/scene/AnimationCurve.h"
#include "engine/scene/CloneMap.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"

namespace eng {
class AudioSource;
class Renderer;
class Transform;
}  // namespace eng

namespace game {

class JumpSource;
class Platform;

// The block: hops onto the sliding platform on a tap, judges the landing, cuts the overhang and
// asks for the next platform. The only one in the scene is Globals::player.
class Player : public eng::Behaviour<Player> {
 public:
  using NoSubclasses = Player;
  eng::AnimationCurve jumpCurve;    // vertical hop added to the straight rise, over k in [0, 1]
  bool jumpFlag = false;            // a jump is running
  float jumpTimer = 0.0f;           // game time the jump started
  float srcPos = 0.0f;              // world y the next jump starts from
  float destPos = 0.0f;             // world y of the centre at the end of the jump
  eng::Ref<Platform> nextPlatform;  // the moving platform the next jump lands on
  float height = 0.0f;              // the block's height after the current jump
  eng::AudioClipPtr sndSplit;       // unused
  eng::Ref<JumpSource> jumpSrc;
  bool isExpanding = false;       // refuses jumps while set; nothing sets it
  eng::Vec3 startPosition{0.0f};  // world position at scene start; Reset() returns here

  // Jump length in seconds is 1 / kJumpRate.
  static constexpr float kJumpRate = 2.5f;
  // A landing whose centre lies closer than this (compared in double precision) is perfect.
  static constexpr double kPerfectDistance = 0.025;

  // Starts a jump towards nextPlatform, unless one is running.
  void Jump();
  // Advances the running jump; at its end judges the landing and makes the next platform.
  void UpdateJump();
  // Back to the start position, rotation, scale and a kinematic, resting body.
  void Reset();
  // Judges the landing that has just ended: true for perfect and partial, false for a miss.
  bool CheckOffset();
  // Stops the landed platform, makes the next one, lets the background grow and colours the new platform.
  void SetNextPlatform();

  // Extent of t's object along world x, in local-scale units.
  static float GetScale(const eng::Transform& t);
  // Sets the local scale component whose axis lies along world x.
  static void SetScale(eng::Transform& t, float scale);
  // Texture scale := size; shifts the texture offset past a cut at the low-texture end.
  static void TrimTexture(eng::Renderer& r, float trim);
  // Cuts the block at nextPlatform's edge and drops the overhang.
  void Slice();
  // Clones the block into a falling piece named "Split" and plays a cut sound. Returns the piece.
  eng::GameObject* CreateSplit();

  // Working state, read-only for others (dumps, tests, autoplay).
  float GetNextHeight() const { return nextHeight; }
  eng::Renderer* GetRenderer() const;
  eng::GameObject* GetJumpPivot() const { return jumpPivot.Get(); }

 protected:
  void Awake() override;
  void Update() override;
  void Remap(const eng::CloneMap& map) override;

 private:
  eng::Ref<eng::AudioSource> audioS;    // the block's own source; plays the cut sound
  eng::Ref<eng::GameObject> oldParent;  // unset: the block was a top-level object
  eng::Ref<eng::GameObject> jumpPivot;  // exists only while a jump runs
  eng::Vec2 texScale{1.0f};             // unused
  eng::Vec2 texOffset{0.0f};            // unused
  eng::Ref<eng::Renderer> ren;
  eng::Color oldPlatformColor{1.0f};
  eng::Color newPlatformColor{1.0f};
  float nextHeight = 1.0f;  // the block's height after its next jump
};

}  // namespace game
