#pragma once
#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/scene/EngineMath.h"

namespace eng {

class GameObject;

// Position, rotation (Euler degrees, applied z, then x, then y) and scale of a scene object,
// relative to its parent. World values are computed from the parent chain on request.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  const Vec3& localPosition() const { return localPosition_; }
  void setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    Touch();
  }
  // Degrees about x, y and z.
  const Vec3& localEulerAngles() const { return localEuler_; }
  void setLocalEulerAngles(const Vec3& degrees) {
    localEuler_ = degrees;
    Touch();
  }
  const Vec3& localScale() const { return localScale_; }
  void setLocalScale(const Vec3& s) {
    localScale_ = s;
    Touch();
  }

  // Read far more often than anything moves: a top-level transform's, or one worked out since the
  // last change anywhere, comes without a call.
  Vec3 position() const {
    if (!parent_) return localPosition_;
    if (positionAt_ == changes_ && positionAt_ != 0) return position_;
    return ChainPosition();
  }
  void setPosition(const Vec3& world);
  // World rotation as Euler degrees; for rotations about z only this is the plain sum of the chain.
  Vec3 eulerAngles() const;
  void setEulerAngles(const Vec3& worldDegrees);
  glm::quat rotation() const;
  void setRotation(const glm::quat& world);
  // Product of the scales up the chain (rotation ignored), like a lossy world scale.
  Vec3 lossyScale() const;

  // Moves by a world-space offset.
  void Translate(const Vec3& worldOffset) { setPosition(position() + worldOffset); }
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  // A world direction expressed in this transform's local axes (rotation only; scale ignored).
  Vec3 InverseTransformDirection(const Vec3& worldDirection) const;
  glm::mat4 localToWorldMatrix() const;

  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world position, rotation and scale are kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  // The n-th child in order, or nullptr when out of range.
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  // Moves this transform to place `index` among its parent's children (clamped to the list);
  // later children draw over earlier ones. Does nothing without a parent.
  void SetSiblingIndex(int index);

  static glm::quat QuatFromEuler(const Vec3& degrees);
  static Vec3 EulerFromQuat(const glm::quat& q);

  // Every change of a local value or of a parent takes a new number from one running count (per
  // thread), so a world value worked out when ChangeCount() was n is still good while
  // LatestChangeUpTheChain() <= n.
  static uint64_t ChangeCount() { return changes_; }
  uint64_t LatestChangeUpTheChain() const {
    uint64_t latest = 0;
    for (const Transform* t = this; t; t = t->parent_) latest = t->changed_ > latest ? t->changed_ : latest;
    return latest;
  }

 private:
  friend class Scene;
  bool IsZOnly() const { return localEuler_.x == 0.0f && localEuler_.y == 0.0f; }
  bool ChainIsZOnly() const;
  glm::mat3 WorldRotationMatrix() const;
  void SetWorldRotationMatrix(const glm::mat3& world);
  void DetachFromParent();
  // The rotation of localEuler_, worked out again only when the angles have changed.
  const glm::mat3& LocalRotation() const;
  const glm::quat& LocalQuat() const;

  void Touch() { changed_ = ++changes_; }
  Vec3 ChainPosition() const;
  inline static thread_local uint64_t changes_ = 0;

  GameObject* owner_;
  Transform* parent_ = nullptr;
  uint64_t changed_ = 0;
  mutable Vec3 position_{0.0f};      // the world position, as worked out
  mutable uint64_t positionAt_ = 0;  // the count then; 0: not worked out
  std::vector<Transform*> children_;
  Vec3 localPosition_{0.0f};
  Vec3 localEuler_{0.0f};
  Vec3 localScale_{1.0f};
  mutable glm::mat3 matrix_{1.0f};
  mutable Vec3 matrixAngles_{0.0f};
  mutable glm::quat quat_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable Vec3 quatAngles_{0.0f};
  mutable bool matrixKnown_ = false;
  mutable bool quatKnown_ = false;
};

}  // namespace eng
