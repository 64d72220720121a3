#pragma once
#include <cstdint>

#include "engine/scene/EngineMath.h"
#include "engine/scene/Transform.h"

namespace eng {

// A transform's world pose as Box2D sees it: x, y and the rotation about z in degrees.
struct Pose2D {
  Vec2 position{0.0f};
  float degrees = 0.0f;
};

// The world values the physics reads from every body's and collider's transform at every step,
// worked out again only after something up the transform's parent chain has changed: most objects
// stand still most of the time. Each value is exactly what a fresh read would give.
class ChainCache {
 public:
  const Pose2D& Pose(const Transform& t) {
    if (poseAt_ == 0 || t.LatestChangeUpTheChain() > poseAt_) {
      const Vec3 p = t.position();
      pose_ = {{p.x, p.y}, t.eulerAngles().z};
      poseAt_ = Transform::ChangeCount();
    }
    return pose_;
  }
  // The x and y of the lossy world scale.
  const Vec2& Scale(const Transform& t) {
    if (scaleAt_ == 0 || t.LatestChangeUpTheChain() > scaleAt_) {
      const Vec3 s = t.lossyScale();
      scale_ = {s.x, s.y};
      scaleAt_ = Transform::ChangeCount();
    }
    return scale_;
  }

 private:
  Pose2D pose_;
  uint64_t poseAt_ = 0;  // the change count when worked out; 0: not worked out
  Vec2 scale_{0.0f};
  uint64_t scaleAt_ = 0;
};

}  // namespace eng
