#pragma once
#include "engine/scene/CloneMap.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace eng {
class Camera;
}

namespace game {

// The camera follow, on "Main Camera": sizes the view to the same world width on every screen,
// then eases after the block sideways and up to the height each jump sets.
class CameraController : public eng::Behaviour<CameraController> {
 public:
  eng::Ref<eng::Camera> cam;
  eng::Ref<eng::Camera> bgCam;  // unused
  float offset = 0.0f;          // camera y minus block y at scene start
  float worldWidth = 0.0f;      // visible world width
  float newHeight = 0.0f;       // block height to climb to; target y is newHeight + offset
  bool freeze = false;          // while set the camera does not follow
  float oldPos = 0.0f;          // camera y of the last frame
  float deltaPos = 0.0f;        // its change

  // 16:9 as a float: the screen ratio at which the orthographic size is 1.5.
  static constexpr float kStandardRatio = 1.7777778f;
  static constexpr float kStandardOrthoSize = 1.5f;

  // World position := (0, 0, -10).
  void Reset();
  // Global listener volume 0 when val, else 1.
  void Mute(bool val);
  // Does nothing.
  void Scroll();

 protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void Remap(const eng::CloneMap& map) override;
};

}  // namespace game
