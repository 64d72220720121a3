#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/physics/Box2DConvert.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/FixtureTag.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace eng {
namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Box2D needs some area; objects may shrink to zero scale while they animate.
constexpr float kMinHalfExtent = 0.001f;
constexpr float kMinMass = 1e-4f;

b2Fixture* FixtureOf(const BoxCollider2D& c) { return static_cast<b2Fixture*>(c.fixture); }

Rigidbody2D* OwnerOf(const b2Body& body) {
  return reinterpret_cast<Rigidbody2D*>(const_cast<b2Body&>(body).GetUserData().pointer);
}

// Anything but +0: a -0 or a NaN still has to be applied and cleared exactly as any other value.
bool AnyBits(float v) { return std::bit_cast<uint32_t>(v) != 0; }

// Box2D keeps a fixture's broad-phase proxies to itself; a pointer to the member, named through a
// class derived from it, reads them without touching anything.
struct FixtureProxies : b2Fixture {
  static const b2FixtureProxy* Of(const b2Fixture& f, int32& count) {
    count = f.*&FixtureProxies::m_proxyCount;
    return f.*&FixtureProxies::m_proxies;
  }
};

// Whether a box from `low` to `high` on one axis stays in the broad-phase tree's fat box from
// `treeLow` to `treeHigh` without a reinsertion: inside it, and that not wider than the tree's
// extension plus four times more on either side (the library's two tests, for a move without
// displacement). `size` bounds the magnitudes the box was worked out from; the margin is forty
// times the rounding that the library's sums and ours can differ by. NaN and infinities fail.
bool StaysInFatBox(float low, float high, float treeLow, float treeHigh, float size) {
  const float margin = 4e-5f * size;
  constexpr float kHuge = 5.0f * b2_aabbExtension;
  return size < 1e7f && treeLow + margin <= low && high + margin <= treeHigh && low - kHuge + margin <= treeLow &&
         treeHigh + margin <= high + kHuge;
}

// Tells the tag where its shape lies when it is an upright box (as every collider's is).
void LearnBox(FixtureTag& tag, const b2Fixture& f) {
  int32 count = 0;
  const b2FixtureProxy* proxies = FixtureProxies::Of(f, count);
  if (f.GetType() != b2Shape::e_polygon || count != 1) return;
  const auto& shape = static_cast<const b2PolygonShape&>(*f.GetShape());
  if (shape.m_count != 4) return;
  b2Vec2 low = shape.m_vertices[0], high = low;
  for (int32 i = 1; i < 4; ++i) {
    low = b2Min(low, shape.m_vertices[i]);
    high = b2Max(high, shape.m_vertices[i]);
  }
  for (int32 i = 0; i < 4; ++i) {
    const b2Vec2& v = shape.m_vertices[i];
    if ((v.x != low.x && v.x != high.x) || (v.y != low.y && v.y != high.y)) return;
  }
  tag.boxCentre = {0.5f * (low.x + high.x), 0.5f * (low.y + high.y)};
  tag.boxHalf = {0.5f * (high.x - low.x), 0.5f * (high.y - low.y)};
  tag.radius = shape.m_radius;
  tag.proxy = proxies;
}

}  // namespace

b2Body* PhysicsWorld::Impl::BodyOf(const Rigidbody2D& rb) { return static_cast<b2Body*>(rb.body); }

b2BodyType PhysicsWorld::Impl::TypeOf(const Rigidbody2D& rb) {
  return rb.kinematic_ ? b2_kinematicBody : b2_dynamicBody;
}

PhysicsWorld::Impl::Impl(PhysicsWorld& owner) : owner(owner), world(b2Vec2(0.0f, -9.81f)) {
  world.SetContactFilter(this);
  world.SetContactListener(this);
}

PhysicsWorld::Impl::~Impl() {
  // Components may outlive the world when a host tears down in another order: cut them loose.
  for (Rigidbody2D* rb : bodies_) {
    rb->world_ = nullptr;
    rb->body = nullptr;
  }
  for (BoxCollider2D* c : colliders_) {
    c->world_ = nullptr;
    c->fixture = nullptr;
    c->staticBody_ = nullptr;
  }
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      delete FixtureTag::Of(*f);
      f->GetUserData().pointer = 0;
    }
}

void PhysicsWorld::Impl::AddBody(Rigidbody2D& rb) {
  bodies_.push_back(&rb);
  if (!locked()) CreateBody(rb);  // otherwise the next step makes it
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody2D& rb) {
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &rb), bodies_.end());
  if (b2Body* b = BodyOf(rb)) {
    GiveHeldMove(rb);  // a move, even one held, marks the world to look for new contacts
    rb.velocity_ = FromB2(b->GetLinearVelocity());
    rb.angularVelocity_ = RadToDeg(b->GetAngularVelocity());
    b->GetUserData().pointer = 0;
    DetachFixtures(*b);
    if (locked()) doomedBodies_.push_back(b);
    else DestroyBody(b);
    rb.body = nullptr;
  }
  rb.poseSynced_ = false;
  rb.massDirty_ = true;
}

void PhysicsWorld::Impl::AddCollider(BoxCollider2D& c) { colliders_.push_back(&c); }

void PhysicsWorld::Impl::RemoveCollider(BoxCollider2D& c) {
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
  if (auto* own = static_cast<b2Body*>(c.staticBody_)) {
    DetachFixtures(*own);  // its fixture goes with it
    if (locked()) doomedBodies_.push_back(own);
    else DestroyBody(own);
    c.staticBody_ = nullptr;
  }
  if (b2Fixture* f = FixtureOf(c)) {
    FixtureTag::Of(*f)->collider.Reset();
    if (Rigidbody2D* rb = OwnerOf(*f->GetBody())) rb->massDirty_ = true;
    if (locked()) doomedFixtures_.push_back(f);
    else DestroyFixture(f);
    c.fixture = nullptr;
  }
}

void PhysicsWorld::Impl::Wake(b2Body& body) {
  body.SetAwake(true);
  if (Rigidbody2D* rb = OwnerOf(body)) {
    rb->sleepClock_ = 0.0f;
    rb->sleepClockKnown_ = true;
  }
}

void PhysicsWorld::Impl::WakeTouching(b2Body& body) {
  Wake(body);
  for (b2ContactEdge* e = body.GetContactList(); e; e = e->next) Wake(*e->other);
}

void PhysicsWorld::Impl::ForgetSleepClocks() {
  for (Rigidbody2D* rb : bodies_) rb->sleepClockKnown_ = false;
}

void PhysicsWorld::Impl::Defer(std::function<void()> change) {
  if (locked()) deferred_.push_back(std::move(change));
  else change();
}

void PhysicsWorld::Impl::Change(Rigidbody2D& rb, std::function<void(Rigidbody2D&)> change) {
  ForgetSleepClocks();  // a new speed or a push may wake the body
  if (!locked()) {
    if (rb.body) change(rb);
    return;
  }
  deferred_.push_back([ref = Ref<Rigidbody2D>(&rb), change = std::move(change)] {
    if (Rigidbody2D* r = ref.Get(); r && r->body) change(*r);
  });
}

void PhysicsWorld::Impl::ApplyType(Rigidbody2D& rb) {
  b2Body* b = BodyOf(rb);
  const b2BodyType type = TypeOf(rb);
  if (b->GetType() == type) return;
  GiveHeldMove(rb);
  ForgetSleepClocks();  // the library wakes the body and what its contacts touched
  b->SetType(type);
  if (rb.kinematic_) {
    b->SetLinearVelocity(b2Vec2_zero);
    b->SetAngularVelocity(0.0f);
  }
  ApplyMass(rb);
  WakeTouching(*b);
}

void PhysicsWorld::Impl::ApplyMass(Rigidbody2D& rb) {
  GiveHeldMove(rb);  // the mass data is worked out from the pose
  b2Body* b = BodyOf(rb);
  const float mass = std::max(rb.mass, kMinMass);
  float area = 0.0f;
  for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
    b2MassData unit;
    f->GetShape()->ComputeMass(&unit, 1.0f);
    area += unit.mass;
  }
  // Densities are kept right for kinematic bodies too, so that turning dynamic weighs correctly.
  if (area > 0.0f) {
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->SetDensity(mass / area);
    b->ResetMassData();
  } else if (b->GetType() == b2_dynamicBody) {
    const b2MassData data{mass, b2Vec2_zero, mass / 6.0f};  // a unit box until shapes come
    b->SetMassData(&data);
  }
  rb.builtMass_ = rb.mass;
  rb.massDirty_ = false;
}

void PhysicsWorld::Impl::RefilterLayers(int layerA, int layerB) {
  for (BoxCollider2D* c : colliders_) {
    b2Fixture* f = FixtureOf(*c);
    if (!f) continue;
    const int layer = FixtureTag::Of(*f)->layer;
    if (layer != layerA && layer != layerB) continue;
    GiveHeldMove(*f->GetBody());
    f->Refilter();
    WakeTouching(*f->GetBody());  // sleeping bodies would not look for the pairs that may now form
  }
}

void PhysicsWorld::Impl::WakeAll() {
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) Wake(*b);
}

void PhysicsWorld::Impl::CreateBody(Rigidbody2D& rb) {
  const Pose2D pose = rb.chain_.Pose(rb.transform());
  b2BodyDef def;
  def.type = TypeOf(rb);
  def.position = ToB2(pose.position);
  def.angle = DegToRad(pose.degrees);
  def.linearVelocity = ToB2(rb.velocity_);
  def.angularVelocity = DegToRad(rb.angularVelocity_);
  def.linearDamping = rb.linearDrag;
  def.angularDamping = rb.angularDrag;
  def.gravityScale = rb.gravityScale;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
  b2Body* b = world.CreateBody(&def);
  rb.body = b;
  ApplyMass(rb);
  if (rb.pendingAngularImpulse_ != 0.0f) {
    b->ApplyAngularImpulse(rb.pendingAngularImpulse_, true);
    rb.pendingAngularImpulse_ = 0.0f;
  }
  rb.syncedPosition_ = pose.position;
  rb.syncedDegrees_ = pose.degrees;
  rb.bodyPosition_ = FromB2(b->GetPosition());
  rb.bodyAngle_ = b->GetAngle();
  rb.poseSynced_ = true;
  rb.moveHeld_ = false;
  rb.sleepClock_ = 0.0f;
  rb.sleepClockKnown_ = true;
}

void PhysicsWorld::Impl::DestroyBody(b2Body* body) {
  if (body->GetContactList()) ForgetSleepClocks();  // a touching contact wakes its bodies as it goes
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    delete FixtureTag::Of(*f);
    f->GetUserData().pointer = 0;
  }
  world.DestroyBody(body);
}

void PhysicsWorld::Impl::DestroyFixture(b2Fixture* fixture) {
  GiveHeldMove(*fixture->GetBody());
  delete FixtureTag::Of(*fixture);
  fixture->GetUserData().pointer = 0;
  if (fixture->GetBody()->GetContactList()) ForgetSleepClocks();
  fixture->GetBody()->DestroyFixture(fixture);
}

void PhysicsWorld::Impl::DetachFixtures(b2Body& body) {
  for (b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
    FixtureTag* tag = FixtureTag::Of(*f);
    if (!tag) continue;
    if (BoxCollider2D* c = tag->collider.Get()) c->fixture = nullptr;
    tag->collider.Reset();
  }
}

void PhysicsWorld::Impl::SyncBody(Rigidbody2D& rb) {
  if (!rb.body) CreateBody(rb);
  b2Body* b = BodyOf(rb);
  if (b->GetType() != TypeOf(rb)) ApplyType(rb);
  b->SetGravityScale(rb.gravityScale);
  b->SetLinearDamping(rb.linearDrag);
  b->SetAngularDamping(rb.angularDrag);
  // A transform moved since the last step (kinematic follow, or a dynamic body placed by hand).
  const Pose2D pose = rb.chain_.Pose(rb.transform());
  if (rb.poseSynced_ && pose.position == rb.syncedPosition_ && pose.degrees == rb.syncedDegrees_) return;
  const b2Vec2 position = ToB2(pose.position);
  const float angle = DegToRad(pose.degrees);
  // A move that leaves the broad-phase tree as it is only sets the pose, which the next one
  // overwrites: it is held until something reads the body (sliding platforms, every frame).
  rb.moveHeld_ = holdMoves && MoveKeepsTree(*b, position, angle);
  if (!rb.moveHeld_) b->SetTransform(position, angle);
  WakeTouching(*b);
  rb.syncedPosition_ = pose.position;
  rb.syncedDegrees_ = pose.degrees;
  rb.bodyPosition_ = FromB2(position);  // what the body reads back once it has the pose
  rb.bodyAngle_ = angle;
  rb.poseSynced_ = true;
}

bool PhysicsWorld::Impl::MoveKeepsTree(const b2Body& body, const b2Vec2& position, float angle) const {
  if (!body.IsEnabled()) return false;
  b2Rot q;
  if (angle == 0.0f) q.SetIdentity();
  else q.Set(angle);
  const float c = std::fabs(q.c), s = std::fabs(q.s);
  const b2BroadPhase& broadPhase = world.GetContactManager().m_broadPhase;
  for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
    const FixtureTag* tag = FixtureTag::Of(const_cast<b2Fixture&>(*f));
    if (!tag || !tag->proxy || tag->proxy->proxyId == b2BroadPhase::e_nullProxy) return false;
    const Vec2& o = tag->boxCentre;
    const Vec2& h = tag->boxHalf;
    // The rotated box's bounds: its turned centre, and the half extents it covers on each axis.
    const float x = q.c * o.x - q.s * o.y + position.x;
    const float y = q.s * o.x + q.c * o.y + position.y;
    const float ex = c * h.x + s * h.y + tag->radius;
    const float ey = s * h.x + c * h.y + tag->radius;
    const b2AABB& tree = broadPhase.GetFatAABB(tag->proxy->proxyId);
    const float size = 1.0f + std::fabs(o.x) + std::fabs(o.y) + h.x + h.y + tag->radius;
    if (!StaysInFatBox(x - ex, x + ex, tree.lowerBound.x, tree.upperBound.x,
                       size + std::fabs(position.x) + std::fabs(tree.lowerBound.x) + std::fabs(tree.upperBound.x)) ||
        !StaysInFatBox(y - ey, y + ey, tree.lowerBound.y, tree.upperBound.y,
                       size + std::fabs(position.y) + std::fabs(tree.lowerBound.y) + std::fabs(tree.upperBound.y)))
      return false;
  }
  return true;
}

void PhysicsWorld::Impl::GiveHeldMove(Rigidbody2D& rb) {
  if (!rb.moveHeld_) return;
  rb.moveHeld_ = false;
  BodyOf(rb)->SetTransform(ToB2(rb.bodyPosition_), rb.bodyAngle_);
}

void PhysicsWorld::Impl::GiveHeldMove(b2Body& body) {
  if (Rigidbody2D* rb = OwnerOf(body)) GiveHeldMove(*rb);
}

void PhysicsWorld::Impl::SyncCollider(BoxCollider2D& c) {
  const uint32_t components = c.gameObject().componentsVersion();
  if (!c.rigidbodyKnown_ || c.rigidbodyAt_ != components) {
    c.rigidbody_ = c.GetComponent<Rigidbody2D>();
    c.rigidbodyAt_ = components;
    c.rigidbodyKnown_ = true;
  }
  Rigidbody2D* rb = c.rigidbody_;
  b2Body* target = (rb && rb->world_ == &owner) ? BodyOf(*rb) : nullptr;
  if (target) {
    if (auto* own = static_cast<b2Body*>(c.staticBody_)) {
      DetachFixtures(*own);
      DestroyBody(own);
      c.staticBody_ = nullptr;
    }
  } else {
    PlaceStaticBody(c);
    target = static_cast<b2Body*>(c.staticBody_);
  }

  const Vec2 scale = c.chain_.Scale(c.transform());
  if (b2Fixture* f = FixtureOf(c)) {
    const FixtureTag& tag = *FixtureTag::Of(*f);
    if (f->GetBody() != target || tag.size != c.size || tag.offset != c.offset || tag.scale != scale) {
      if (Rigidbody2D* old = OwnerOf(*f->GetBody())) old->massDirty_ = true;
      DestroyFixture(f);
      c.fixture = nullptr;
    }
  }
  if (!c.fixture) {
    BuildFixture(c, *target, scale);
    if (Rigidbody2D* now = OwnerOf(*target)) now->massDirty_ = true;
    return;
  }

  b2Fixture* f = FixtureOf(c);
  FixtureTag& tag = *FixtureTag::Of(*f);
  const int layer = c.gameObject().layer();
  if (tag.layer != layer) {
    tag.layer = layer;
    GiveHeldMove(*target);
    f->Refilter();
    WakeTouching(*target);
  }
  if (tag.friction != c.friction || tag.bounciness != c.bounciness) {
    tag.friction = c.friction;
    tag.bounciness = c.bounciness;
    f->SetFriction(c.friction);
    f->SetRestitution(c.bounciness);
    // Contacts mix the two fixtures' values when they form; refresh the ones that exist.
    for (b2ContactEdge* e = target->GetContactList(); e; e = e->next)
      if (e->contact->GetFixtureA() == f || e->contact->GetFixtureB() == f) {
        e->contact->ResetFriction();
        e->contact->ResetRestitution();
      }
  }
}

void PhysicsWorld::Impl::BuildFixture(BoxCollider2D& c, b2Body& body, const Vec2& scale) {
  const Vec2 half = glm::max(glm::abs(c.size * scale) * 0.5f, Vec2(kMinHalfExtent));
  b2PolygonShape shape;
  shape.SetAsBox(half.x, half.y, ToB2(c.offset * scale), 0.0f);

  auto tag = std::make_unique<FixtureTag>();
  tag->collider = &c;
  tag->layer = c.gameObject().layer();
  tag->size = c.size;
  tag->offset = c.offset;
  tag->scale = scale;
  tag->friction = c.friction;
  tag->bounciness = c.bounciness;

  b2FixtureDef def;
  def.shape = &shape;
  def.density = 1.0f;  // the body's mass sets the real density
  def.friction = c.friction;
  def.restitution = c.bounciness;
  def.userData.pointer = reinterpret_cast<uintptr_t>(tag.release());
  GiveHeldMove(body);  // the new shape's box is worked out from the pose
  b2Fixture* fixture = body.CreateFixture(&def);
  LearnBox(*FixtureTag::Of(*fixture), *fixture);
  c.fixture = fixture;
  c.builtScale = scale;
}

void PhysicsWorld::Impl::PlaceStaticBody(BoxCollider2D& c) {
  const Pose2D pose = c.chain_.Pose(c.transform());
  if (auto* own = static_cast<b2Body*>(c.staticBody_)) {
    if (pose.position == c.staticPosition_ && pose.degrees == c.staticDegrees_) return;
    own->SetTransform(ToB2(pose.position), DegToRad(pose.degrees));
    for (b2ContactEdge* e = own->GetContactList(); e; e = e->next) Wake(*e->other);
  } else {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = ToB2(pose.position);
    def.angle = DegToRad(pose.degrees);
    c.staticBody_ = world.CreateBody(&def);
  }
  c.staticPosition_ = pose.position;
  c.staticDegrees_ = pose.degrees;
}

bool PhysicsWorld::Impl::ForcesPending(const Rigidbody2D& rb) {
  return rb.massDirty_ || rb.builtMass_ != rb.mass || AnyBits(rb.pendingForce_.x) || AnyBits(rb.pendingForce_.y) ||
         AnyBits(rb.pendingTorque_);
}

void PhysicsWorld::Impl::ApplyForces(Rigidbody2D& rb) {
  b2Body* b = BodyOf(rb);
  if (rb.massDirty_ || rb.builtMass_ != rb.mass) ApplyMass(rb);
  // Box2D clears forces after each step, so a force acts over exactly this one.
  if (b->GetType() == b2_dynamicBody) {
    if (rb.pendingForce_ != Vec2(0.0f)) b->ApplyForceToCenter(ToB2(rb.pendingForce_), true);
    if (rb.pendingTorque_ != 0.0f) b->ApplyTorque(rb.pendingTorque_, true);
  }
  rb.pendingForce_ = Vec2(0.0f);
  rb.pendingTorque_ = 0.0f;
}

bool PhysicsWorld::Impl::BodyMoved(const Rigidbody2D& rb) {
  const b2Body* b = BodyOf(rb);
  if (rb.moveHeld_) return false;  // no step moved it: a real one gives it its pose first
  return b && !(FromB2(b->GetPosition()) == rb.bodyPosition_ && b->GetAngle() == rb.bodyAngle_);
}

void PhysicsWorld::Impl::WriteBack(Rigidbody2D& rb) {
  const b2Body* b = BodyOf(rb);
  const Vec2 p = FromB2(b->GetPosition());
  const float angle = b->GetAngle();
  Transform& t = rb.transform();
  if (p != rb.bodyPosition_) t.setPosition({p.x, p.y, t.position().z});
  if (angle != rb.bodyAngle_) {
    Vec3 euler = t.eulerAngles();
    euler.z = RadToDeg(angle);
    t.setEulerAngles(euler);
  }
  // Remember what the transform reads back as, so rounding in a parent chain is not taken for a move.
  const Pose2D pose = rb.chain_.Pose(t);
  rb.syncedPosition_ = pose.position;
  rb.syncedDegrees_ = pose.degrees;
  rb.bodyPosition_ = p;
  rb.bodyAngle_ = angle;
}

void PhysicsWorld::Impl::RunDeferred() {
  if (doomedFixtures_.empty() && doomedBodies_.empty() && deferred_.empty()) return;
  // Fixtures before bodies: a doomed fixture may sit on a doomed body.
  std::vector<b2Fixture*> fixtures;
  fixtures.swap(doomedFixtures_);
  for (b2Fixture* f : fixtures) {
    if (Rigidbody2D* rb = OwnerOf(*f->GetBody())) rb->massDirty_ = true;
    DestroyFixture(f);
  }
  std::vector<b2Body*> bodies;
  bodies.swap(doomedBodies_);
  for (b2Body* b : bodies) DestroyBody(b);
  std::vector<std::function<void()>> changes;
  changes.swap(deferred_);
  for (auto& change : changes) change();
}

void PhysicsWorld::Impl::Step(float dt) {
  // Index loops: nothing here runs game code, but keep them safe against growth all the same.
  for (size_t i = 0; i < bodies_.size(); ++i) SyncBody(*bodies_[i]);
  for (size_t i = 0; i < colliders_.size(); ++i) SyncCollider(*colliders_[i]);
  for (size_t i = 0; i < bodies_.size(); ++i)
    if (ForcesPending(*bodies_[i])) ApplyForces(*bodies_[i]);
  if (StepIsIdle()) {
    IdleStep(dt);
  } else {
    bool couldTouch = world.GetContactCount() > 0;
    for (Rigidbody2D* rb : bodies_) {
      const b2Body* b = BodyOf(*rb);
      rb->awakeBeforeStep_ = b && b->IsAwake();
      if (b && b->GetType() == b2_dynamicBody) couldTouch = true;
    }
    for (Rigidbody2D* rb : bodies_) GiveHeldMove(*rb);
    world.Step(dt, kVelocityIterations, kPositionIterations);
    stepped_ = true;
    FollowSleepClocks(dt, couldTouch || world.GetContactCount() > 0);
  }
  RunDeferred();
  for (size_t i = 0; i < bodies_.size(); ++i)
    if (BodyMoved(*bodies_[i])) WriteBack(*bodies_[i]);
}

bool PhysicsWorld::Impl::StepIsIdle() const {
  // Only where nothing is shown: the idle step is the library's own step worked out by hand.
  if (!stepped_ || !scene || !scene->engine().showsNothing()) return false;
  if (world.GetContactCount() != 0 || world.GetJointCount() != 0 || !world.GetAllowSleeping()) return false;
  for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
    if (b->GetType() == b2_staticBody) continue;
    if (b->GetType() == b2_dynamicBody || !b->IsEnabled()) return false;
    if (!b->IsAwake()) continue;  // asleep: its clock stands at 0
    const Rigidbody2D* rb = OwnerOf(*b);
    if (!rb || !rb->sleepClockKnown_ || !b->IsSleepingAllowed()) return false;
    const b2Vec2 v = b->GetLinearVelocity();
    if (v.x != 0.0f || v.y != 0.0f || b->GetAngularVelocity() != 0.0f) return false;
  }
  return true;
}

void PhysicsWorld::Impl::IdleStep(float dt) {
  // With only still kinematic and static bodies, a step makes no contact (one side must be
  // dynamic) and moves nothing. What it does leave behind: the proxies moved since the last step
  // are looked at for pairs (and their list emptied), and each awake body, alone in its island,
  // adds the step to its sleep clock and goes to sleep once that reaches the library's limit.
  const_cast<b2ContactManager&>(world.GetContactManager()).FindNewContacts();
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
    if (b->GetType() == b2_staticBody || !b->IsAwake()) continue;
    Rigidbody2D& rb = *OwnerOf(*b);
    rb.sleepClock_ += dt;
    if (rb.sleepClock_ >= b2_timeToSleep) {
      b->SetAwake(false);
      rb.sleepClock_ = 0.0f;
    }
  }
}

void PhysicsWorld::Impl::FollowSleepClocks(float dt, bool couldTouch) {
  constexpr float kLinear = b2_linearSleepTolerance * b2_linearSleepTolerance;
  constexpr float kAngular = b2_angularSleepTolerance * b2_angularSleepTolerance;
  for (Rigidbody2D* rb : bodies_) {
    const b2Body* b = BodyOf(*rb);
    if (!b) continue;
    if (!b->IsAwake()) {  // going to sleep stops the clock at 0
      rb->sleepClock_ = 0.0f;
      rb->sleepClockKnown_ = true;
      continue;
    }
    // Contacts wake bodies inside the step where it cannot be seen; a body that was asleep was
    // woken in there too.
    if (couldTouch || !rb->awakeBeforeStep_ || b->GetType() != b2_kinematicBody) {
      rb->sleepClockKnown_ = false;
      continue;
    }
    // As the island ran it.
    const b2Vec2 v = b->GetLinearVelocity();
    const float w = b->GetAngularVelocity();
    if (!b->IsSleepingAllowed() || w * w > kAngular || b2Dot(v, v) > kLinear) rb->sleepClock_ = 0.0f;
    else rb->sleepClock_ += dt;
  }
}

bool PhysicsWorld::Impl::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  FixtureTag* ta = FixtureTag::Of(*a);
  FixtureTag* tb = FixtureTag::Of(*b);
  if (!ta || !tb) return true;
  return !layers.Ignores(ta->layer, tb->layer);
}

void PhysicsWorld::Impl::BeginContact(b2Contact* contact) {
  if (!onContactBegin) return;
  FixtureTag* ta = FixtureTag::Of(*contact->GetFixtureA());
  FixtureTag* tb = FixtureTag::Of(*contact->GetFixtureB());
  if (!ta || !tb) return;
  BoxCollider2D* a = ta->collider.Get();
  BoxCollider2D* b = tb->collider.Get();
  if (!a || !b) return;                           // one went earlier in this step
  const ContactHandler handler = onContactBegin;  // the handler may replace itself
  handler(*a, *b);
}

}  // namespace eng
