#pragma once
#include "content/scene/SceneContext.h"

namespace eng {
class GameObject;
}

namespace content {

// The world objects of the main scene, as the builders made them.
struct WorldObjects {
  eng::GameObject* player = nullptr;
  eng::GameObject* camera = nullptr;
  eng::GameObject* levelContainer = nullptr;
  eng::GameObject* level = nullptr;
  eng::GameObject* floor = nullptr;
  eng::GameObject* bgContainer = nullptr;
  eng::GameObject* firstPanel = nullptr;
  eng::GameObject* platformTemplate = nullptr;
  eng::GameObject* hitTemplate = nullptr;
};

// Scene geometry, in world units. The first platform of a round stands at y 0.5 with height 1, so
// its top is at 1; the block (1 x 1) waits below its path, standing on the floor, and every jump
// rises by one platform plus one block height.
struct WorldLayout {
  static constexpr int kBlockLayer = 8;
  static constexpr int kGroundLayer = 10;
  static constexpr float kBlockStartY = -0.5f;
  static constexpr float kFloorTop = -1.0f;
  static constexpr float kFloorHeight = 10.0f;
  static constexpr float kFloorWidth = 30.0f;
  static constexpr float kFloorDepth = 0.5f;
  // Camera height above the block: the block near the bottom, the sliding platform above it.
  static constexpr float kCameraOffset = 0.5f;
  static constexpr float kCameraDepth = -10.0f;
  static constexpr float kPlatformSpeed = 1.5f;
  static constexpr float kContainerDepth = 10.0f;
  static constexpr float kFirstPanelDepth = 10.0f;  // within the container
  static constexpr float kFirstPanelHeight = 15.0f;
  static constexpr float kPanelWidth = 30.0f;
  // Height of the hop added to the straight rise at the middle of a jump.
  static constexpr float kHopHeight = 0.25f;
};

// Builds the block, camera, background column, floor, level and the platform and effect templates.
WorldObjects BuildWorld(SceneContext& context);

}  // namespace content
