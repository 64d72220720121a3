#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/scene/CloneMap.h"
#include "engine/scene/Engine.h"

namespace eng {

Scene::Scene(Engine& engine) : engine_(&engine), routines_(engine.time()) {}

Scene::~Scene() {
  // Children go with their roots; destroy roots last-made first so nothing outlives its parent.
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
    if (*it) (*it)->transform().DetachFromParent();
  behaviours_.clear();
  objects_.clear();
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name), false));
  GameObject* object = objects_.back().get();
  if (parent) {
    object->transform().SetParent(&parent->transform(), false);
    if (parent->isTemplate()) {
      object->isTemplate_ = true;
      object->activeInHierarchy_ = false;
    }
  }
  return object;
}

GameObject* Scene::CreateTemplate(std::string name, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name), true));
  GameObject* object = objects_.back().get();
  if (parent) object->transform().SetParent(&parent->transform(), false);
  return object;
}

void Scene::BeginLoad() { loading_ = true; }

void Scene::EndLoad() {
  loading_ = false;
  // Creation steps in the order the builder added the components; new ones made meanwhile join the list.
  for (size_t i = 0; i < pendingAwake_.size(); ++i) {
    Component* c = pendingAwake_[i];
    if (c && !c->awoken_ && c->owner_->activeInHierarchy() && !c->destroyPending_) Awaken(*c);
  }
  pendingAwake_.clear();
}

void Scene::Register(Component& c) {
  c.sceneIndex_ = static_cast<int>(behaviours_.size());
  c.bornFrame_ = engine_->time().frameCount();
  behaviours_.push_back(&c);
  if (loading_ && !c.owner_->isTemplate()) pendingAwake_.push_back(&c);
}

void Scene::Awaken(Component& c) {
  c.awoken_ = true;
  c.Awake();
  if (c.enabled_ && !c.live_ && !c.destroyPending_ && c.owner_->activeInHierarchy()) SetLive(c, true);
}

void Scene::SetLive(Component& c, bool live) {
  c.live_ = live;
  if (live)
    c.OnEnable();
  else
    c.OnDisable();
}

void Scene::OnActiveChanged(GameObject& object) {
  if (loading_) return;
  const bool active = object.activeInHierarchy();
  // Index loop: a step may add components to this object.
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (c.destroyPending_) continue;
    if (active) {
      if (!c.awoken_)
        Awaken(c);
      else if (c.enabled_ && !c.live_)
        SetLive(c, true);
    } else if (c.live_) {
      SetLive(c, false);
    }
  }
}

GameObject* Scene::Clone(const GameObject& original, GameObject* parent) {
  return CloneImpl(original, parent, nullptr, nullptr);
}

GameObject* Scene::Clone(const GameObject& original, const Vec3& position, const Vec3& eulerDegrees,
                         GameObject* parent) {
  return CloneImpl(original, parent, &position, &eulerDegrees);
}

GameObject* Scene::CloneImpl(const GameObject& original, GameObject* parent, const Vec3* position,
                             const Vec3* eulerDegrees) {
  CloneMap map;
  std::vector<GameObject*> made;
  GameObject* copy = CloneRecursive(original, nullptr, map, made);
  // Without a placement the copy keeps the original's local values under the new parent.
  if (parent) copy->transform().SetParent(&parent->transform(), false);
  if (position) copy->transform().setPosition(*position);
  if (eulerDegrees) copy->transform().setEulerAngles(*eulerDegrees);
  for (GameObject* object : made) {
    object->isTemplate_ = false;
    object->activeInHierarchy_ = false;
  }
  for (GameObject* object : made)
    for (auto& c : object->components_) c->Remap(map);
  for (GameObject* object : made)
    for (auto& c : object->components_) Register(*c);
  // Creation steps run inside the clone call, parents before children.
  copy->RefreshActiveInHierarchy();
  return copy;
}

GameObject* Scene::CloneRecursive(const GameObject& original, GameObject* parent, CloneMap& map,
                                  std::vector<GameObject*>& made) {
  objects_.push_back(std::make_unique<GameObject>(*this, original.name(), true));
  GameObject* copy = objects_.back().get();
  made.push_back(copy);
  map.Add(original, *copy);
  copy->layer_ = original.layer_;
  copy->activeSelf_ = original.activeSelf_;
  copy->hideAndDontSave_ = original.hideAndDontSave_;
  const Transform& from = original.transform();
  Transform& to = copy->transform();
  to.setLocalPosition(from.localPosition());
  to.setLocalEulerAngles(from.localEulerAngles());
  to.setLocalScale(from.localScale());
  if (parent) to.SetParent(&parent->transform(), false);
  for (const auto& c : original.components_) {
    std::unique_ptr<Component> dup = c->Duplicate();
    dup->owner_ = copy;
    map.Add(*c, *dup);
    copy->components_.push_back(std::move(dup));
  }
  for (const Transform* child : from.children()) CloneRecursive(child->gameObject(), copy, map, made);
  return copy;
}

void Scene::Destroy(GameObject* object) {
  if (!object || object->destroyPending_) return;
  object->destroyPending_ = true;
  destroyQueue_.push_back(object);
}

void Scene::Destroy(Component* component) {
  if (!component || component->destroyPending_) return;
  componentDestroyQueue_.push_back(component);
  component->destroyPending_ = true;
}

void Scene::DestroyImmediate(GameObject* object) {
  if (!object) return;
  DestroyNow(*object);
}

void Scene::DestroyImmediate(Component* component) {
  if (!component) return;
  GameObject& owner = *component->owner_;
  if (component->live_) SetLive(*component, false);
  if (component->awoken_) component->OnDestroy();
  routines_.StopAllOf(component->Id());
  if (component->sceneIndex_ >= 0) behaviours_[static_cast<size_t>(component->sceneIndex_)] = nullptr;
  behavioursDirty_ = true;
  auto& list = owner.components_;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == component; }),
             list.end());
}

void Scene::DestroyNow(GameObject& object) {
  const ObjectId id = object.Id();
  for (auto& c : object.components_) {
    if (c->live_) SetLive(*c, false);
    if (c->awoken_) c->OnDestroy();
    routines_.StopAllOf(c->Id());
  }
  if (!Object::Resolve(id)) return;  // a destroy step took it already
  while (object.transform().childCount() > 0) DestroyNow(object.transform().GetChild(0)->gameObject());
  object.transform().DetachFromParent();
  for (auto& c : object.components_)
    if (c->sceneIndex_ >= 0) behaviours_[static_cast<size_t>(c->sceneIndex_)] = nullptr;
  behavioursDirty_ = true;
  for (auto& slot : objects_)
    if (slot.get() == &object) {
      slot.reset();
      ++objectsDead_;
      break;
    }
}

void Scene::FlushDestroyed() {
  // Destroy steps may queue more; keep going until the queues are empty.
  while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
    std::vector<Component*> components;
    components.swap(componentDestroyQueue_);
    std::vector<ObjectId> ids;
    for (Component* c : components) ids.push_back(c->Id());
    for (const ObjectId& cid : ids)
      if (auto* c = static_cast<Component*>(Object::Resolve(cid))) DestroyImmediate(c);
    scratchObjects_.clear();
    scratchObjects_.swap(destroyQueue_);
    std::vector<ObjectId> objectIds;
    for (GameObject* o : scratchObjects_) objectIds.push_back(o->Id());
    for (const ObjectId& oid : objectIds)
      if (auto* o = static_cast<GameObject*>(Object::Resolve(oid))) DestroyNow(*o);
  }
  if (behavioursDirty_) CompactBehaviours();
  if (objectsDead_ > 0) {
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    objectsDead_ = 0;
  }
}

void Scene::CompactBehaviours() {
  size_t out = 0;
  for (Component* c : behaviours_)
    if (c) {
      c->sceneIndex_ = static_cast<int>(out);
      behaviours_[out++] = c;
    }
  behaviours_.resize(out);
  behavioursDirty_ = false;
}

GameObject* Scene::Find(std::string_view path) const {
  const auto slash = path.find('/');
  if (slash == std::string_view::npos) {
    for (const auto& o : objects_)
      if (o && o->activeInHierarchy() && o->name() == path) return o.get();
    return nullptr;
  }
  const std::string_view rootName = path.substr(0, slash);
  GameObject* current = nullptr;
  for (const auto& o : objects_)
    if (o && !o->transform().parent() && o->activeInHierarchy() && o->name() == rootName) {
      current = o.get();
      break;
    }
  std::string_view rest = path.substr(slash + 1);
  while (current && !rest.empty()) {
    const auto next = rest.find('/');
    const std::string_view part = rest.substr(0, next);
    GameObject* found = nullptr;
    for (Transform* child : current->transform().children())
      if (child->gameObject().activeInHierarchy() && child->gameObject().name() == part) {
        found = &child->gameObject();
        break;
      }
    current = found;
    rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
  }
  return current;
}

std::vector<GameObject*> Scene::Roots() const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (o && !o->isTemplate() && !o->transform().parent()) out.push_back(o.get());
  return out;
}

std::vector<const Component*> Scene::LiveComponents() const {
  std::vector<const Component*> out;
  for (const Component* c : behaviours_)
    if (c && !c->owner_->isTemplate() && !c->destroyPending_) out.push_back(c);
  return out;
}

size_t Scene::ObjectCount() const {
  size_t n = 0;
  for (const auto& o : objects_)
    if (o && !o->isTemplate()) ++n;
  return n;
}

void Scene::RunStarts() {
  const long long frame = engine_->time().frameCount();
  const size_t count = behaviours_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = behaviours_[i];
    if (!c || c->started_ || !c->live_ || c->bornFrame_ >= frame) continue;
    c->started_ = true;
    c->Start();
  }
}

void Scene::RunUpdates() {
  const size_t count = behaviours_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = behaviours_[i];
    if (c && c->started_ && c->live_) c->Update();
  }
}

void Scene::RunLateUpdates() {
  const size_t count = behaviours_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = behaviours_[i];
    if (c && c->started_ && c->live_) c->LateUpdate();
  }
}

}  // namespace eng
