#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/PortableMath.h"

namespace eng {
namespace {

// Exact sine and cosine at multiples of 90 degrees, so quarter turns leave no rounding dust.
void SinCosDegrees(float degrees, float& s, float& c) {
  const float turns = degrees / 90.0f;
  if (turns == std::floor(turns) && std::fabs(turns) < 1.0e6f) {
    const int q = ((static_cast<int>(turns) % 4) + 4) % 4;
    static constexpr float kSin[4] = {0.0f, 1.0f, 0.0f, -1.0f};
    static constexpr float kCos[4] = {1.0f, 0.0f, -1.0f, 0.0f};
    s = kSin[q];
    c = kCos[q];
    return;
  }
  PortableSinCos(glm::radians(degrees), s, c);
}

glm::quat AxisQuat(float degrees, int axis) {
  float s, c;
  SinCosDegrees(degrees * 0.5f, s, c);
  glm::quat q(c, 0.0f, 0.0f, 0.0f);
  q[axis] = s;  // glm::quat indexes x, y, z, w
  return q;
}

// Rotation z, then x, then y, built from the angles' own sines and cosines: a quarter turn gives
// exact zeros and ones (a quaternion would go through sin 45 and leave rounding dust).
glm::mat3 RotationMatrix(const Vec3& degrees) {
  float sx, cx, sy, cy, sz, cz;
  SinCosDegrees(degrees.x, sx, cx);
  SinCosDegrees(degrees.y, sy, cy);
  SinCosDegrees(degrees.z, sz, cz);
  // Columns of Ry * Rx * Rz.
  return glm::mat3(Vec3(cy * cz + sy * sx * sz, cx * sz, -sy * cz + cy * sx * sz),
                   Vec3(-cy * sz + sy * sx * cz, cx * cz, sy * sz + cy * sx * cz), Vec3(sy * cx, -sx, cy * cx));
}

// Euler degrees (z, then x, then y) of a rotation matrix; x in [-90, 90], y and z in (-180, 180].
Vec3 EulerFromMatrix(const glm::mat3& m) {
  const float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
  const float x = PortableAsin(sx);
  float y, z;
  if (std::fabs(sx) < 0.9999999f) {
    y = PortableAtan2(m[2][0], m[2][2]);
    z = PortableAtan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: fold z into y
    y = PortableAtan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return glm::degrees(Vec3(x, y, z));
}

// 1 / s, with 0 for a flattened axis so that points on it map to 0 rather than to infinity.
float SafeInverse(float s) { return s != 0.0f ? 1.0f / s : 0.0f; }

glm::mat4 LocalMatrix(const Vec3& p, const glm::mat3& r, const Vec3& s) {
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(r[0] * s.x, 0.0f);
  m[1] = glm::vec4(r[1] * s.y, 0.0f);
  m[2] = glm::vec4(r[2] * s.z, 0.0f);
  m[3] = glm::vec4(p, 1.0f);
  return m;
}

}  // namespace

const glm::mat3& Transform::LocalRotation() const {
  // Angles are read far more often than they change (every world position walks the chain).
  if (!(matrixAngles_ == localEuler_) || !matrixKnown_) {
    matrix_ = RotationMatrix(localEuler_);
    matrixAngles_ = localEuler_;
    matrixKnown_ = true;
  }
  return matrix_;
}

const glm::quat& Transform::LocalQuat() const {
  if (!(quatAngles_ == localEuler_) || !quatKnown_) {
    quat_ = QuatFromEuler(localEuler_);
    quatAngles_ = localEuler_;
    quatKnown_ = true;
  }
  return quat_;
}

glm::quat Transform::QuatFromEuler(const Vec3& d) { return AxisQuat(d.y, 1) * AxisQuat(d.x, 0) * AxisQuat(d.z, 2); }

Vec3 Transform::EulerFromQuat(const glm::quat& q) { return EulerFromMatrix(glm::mat3_cast(q)); }

glm::mat3 Transform::WorldRotationMatrix() const {
  const glm::mat3& local = LocalRotation();
  return parent_ ? parent_->WorldRotationMatrix() * local : local;
}

void Transform::SetWorldRotationMatrix(const glm::mat3& world) {
  localEuler_ = EulerFromMatrix(parent_ ? glm::transpose(parent_->WorldRotationMatrix()) * world : world);
  Touch();
}

bool Transform::ChainIsZOnly() const {
  for (const Transform* t = this; t; t = t->parent_)
    if (!t->IsZOnly()) return false;
  return true;
}

glm::mat4 Transform::localToWorldMatrix() const {
  const glm::mat4 local = LocalMatrix(localPosition_, LocalRotation(), localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Vec3 Transform::ChainPosition() const {
  // Still good while nothing up the chain has changed since (every physics body, every step).
  if (positionAt_ != 0 && LatestChangeUpTheChain() <= positionAt_) {
    positionAt_ = changes_;  // good as of now: the next read finds it without the walk, if nothing moves
    return position_;
  }
  position_ = parent_->TransformPoint(localPosition_);
  positionAt_ = changes_ != 0 ? changes_ : 1;
  return position_;
}

void Transform::setPosition(const Vec3& world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
  Touch();
}

Vec3 Transform::eulerAngles() const {
  if (ChainIsZOnly()) {
    float z = 0.0f;
    for (const Transform* t = this; t; t = t->parent_) z += t->localEuler_.z;
    return {0.0f, 0.0f, z};
  }
  return EulerFromMatrix(WorldRotationMatrix());
}

void Transform::setEulerAngles(const Vec3& world) {
  if (world.x == 0.0f && world.y == 0.0f && (!parent_ || parent_->ChainIsZOnly())) {
    localEuler_ = {0.0f, 0.0f, world.z - (parent_ ? parent_->eulerAngles().z : 0.0f)};
    Touch();
    return;
  }
  SetWorldRotationMatrix(RotationMatrix(world));
}

glm::quat Transform::rotation() const {
  const glm::quat& local = LocalQuat();
  return parent_ ? parent_->rotation() * local : local;
}

void Transform::setRotation(const glm::quat& world) { SetWorldRotationMatrix(glm::mat3_cast(world)); }

Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

// Both walk the chain one level at a time instead of multiplying (or inverting) 4x4 matrices: fewer
// roundings, and none at all for quarter turns and whole numbers.
Vec3 Transform::TransformPoint(const Vec3& local) const {
  const Vec3 inParent = localPosition_ + LocalRotation() * (localScale_ * local);
  return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  const Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
  const Vec3 unrotated = glm::transpose(LocalRotation()) * (inParent - localPosition_);
  return unrotated * Vec3(SafeInverse(localScale_.x), SafeInverse(localScale_.y), SafeInverse(localScale_.z));
}

Vec3 Transform::InverseTransformDirection(const Vec3& worldDirection) const {
  if (ChainIsZOnly()) {
    float s, c;
    SinCosDegrees(-eulerAngles().z, s, c);
    return {worldDirection.x * c - worldDirection.y * s, worldDirection.x * s + worldDirection.y * c, worldDirection.z};
  }
  const Vec3 inParent = parent_ ? parent_->InverseTransformDirection(worldDirection) : worldDirection;
  return glm::transpose(LocalRotation()) * inParent;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& siblings = parent_->children_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  const auto at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(siblings.size())));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
  Touch();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  for (const Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // The world values are worked out only when they are to stay: a scene's build parents every
  // object keeping its local values.
  struct World {
    Vec3 position, euler;
    bool zOnly;
    glm::mat3 rotation;
    Vec3 scale;
  };
  std::optional<World> world;
  if (worldPositionStays) world = World{position(), eulerAngles(), ChainIsZOnly(), WorldRotationMatrix(), lossyScale()};
  DetachFromParent();
  parent_ = parent;
  Touch();
  if (parent_) parent_->children_.push_back(this);
  if (world) {
    setPosition(world->position);
    if (world->zOnly) setEulerAngles(world->euler);
    else SetWorldRotationMatrix(world->rotation);
    const Vec3 parentScale = parent_ ? parent_->lossyScale() : Vec3(1.0f);
    const Vec3& s = world->scale;
    localScale_ = {parentScale.x != 0.0f ? s.x / parentScale.x : s.x, parentScale.y != 0.0f ? s.y / parentScale.y : s.y,
                   parentScale.z != 0.0f ? s.z / parentScale.z : s.z};
    Touch();
  }
  owner_->RefreshActiveInHierarchy();
}

}  // namespace eng
