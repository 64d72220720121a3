#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/CloneMap.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Routine.h"

namespace eng {
class AudioSource;
class Camera;
class Renderer;
}  // namespace eng

namespace game {

// A slab the block lands on. The block's next platform slides back and forth through the view;
// landed ones stand still and form the stack. Removes itself once below the view.
class Platform : public eng::Behaviour<Platform> {
 public:
  using NoSubclasses = Platform;
  float speed = 1.0f;                         // slide speed, world units per second
  bool isMoving = false;                      // the slide runs only while set
  bool isEven = false;                        // parity; alternates up the stack
  bool expandProcess = false;                 // true while Expand() runs on this platform
  std::vector<eng::AudioClipPtr> expandClip;  // unused
  bool isParking = false;                     // unused
  eng::Ref<eng::Component> matShadow;         // its shadow frame component; unused

  // Remembered width of the next even / odd platform (local scale x).
  static float evenSize;
  static float oddSize;

  // Length of one widening, in seconds.
  static constexpr float kExpandDuration = 0.35f;
  // Widening per perfect landing from the sixth in a row on.
  static constexpr float kExpandStep = 0.2f;

  // Called on the platform just landed on: creates the next moving platform one step higher, of
  // the other parity, at x = 10 until its first step. The caller colours it.
  Platform* CreatePlatform();
  // A new random start side and a fresh start of the slide; isMoving unchanged.
  void Config();
  // Config, then isMoving := true.
  void Run();
  void Stop();
  // Remembers w as the width of this platform's parity.
  void InitSize(float w);
  // Widens this platform (and the block along its axis) by 0.2 up to 1.0 over 0.35 s.
  // Does nothing until started; start it on the block's component.
  eng::Routine Expand();

  // World x this platform's slide will have at `gameTime`, assuming nothing changes meanwhile
  // (state, camera x, isMoving). A stopped platform stays where it is.
  float PositionAt(float gameTime) const;

  // Working state of the slide, read-only for others (dumps, tests).
  float GetTimer() const { return timer; }
  float GetAmp() const { return amp; }
  float GetOffset() const { return offset; }
  int GetDirSign() const { return dirSign; }
  float Width() const;

 protected:
  void Start() override;
  void Update() override;
  void Remap(const eng::CloneMap& map) override;

 private:
  // Phase of the slide at a game time.
  float Phase(float gameTime) const;

  float offset = 0.0f;  // start phase: +amp starts on the right, -amp on the left
  float timer = 0.0f;   // game time the slide (re)started
  float amp = 0.0f;     // half the travel
  eng::Ref<eng::AudioSource> audioS;
  float lastDist = 0.0f;
  int dirSign = 1;
  float oldPos = 0.0f;
  float dSpeed = 0.0f;
  eng::Ref<eng::Renderer> ren;
  eng::Ref<eng::Camera> mainCamera_;  // looked up once, not every frame
};

}  // namespace game
