#include "engine/scene/Scene.h"

#include <algorithm>
#include <cassert>

#include "engine/scene/CloneMap.h"
#include "engine/scene/Engine.h"

namespace eng {

Scene::Scene(Engine& engine) : engine_(&engine), routines_(engine.time()) {}

Scene::~Scene() {
  // Unlink everything first so that no object outlives its parent's bookkeeping, whatever the order.
  for (auto& o : objects_)
    if (o) o->transform().DetachFromParent();
  behaviours_.clear();
  objects_.clear();
  FreeBuried();
}

GameObject* Scene::AddObject(std::string name, bool isTemplate) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name), isTemplate));
  GameObject* object = objects_.back().get();
  object->sceneSlot_ = objects_.size() - 1;
  objectCountKnown_ = false;
  return object;
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
  GameObject* object = AddObject(std::move(name), false);
  if (parent) {
    if (parent->isTemplate()) {
      object->isTemplate_ = true;
      objectCountKnown_ = false;
      object->activeInHierarchy_ = false;
    }
    object->transform().SetParent(&parent->transform(), false);
  }
  return object;
}

GameObject* Scene::CreateTemplate(std::string name, GameObject* parent) {
  GameObject* object = AddObject(std::move(name), true);
  if (parent) object->transform().SetParent(&parent->transform(), false);
  return object;
}

void Scene::BeginLoad() { loading_ = true; }

void Scene::EndLoad() {
  loading_ = false;
  // Creation steps in the order the builder added the components. Ids, not pointers: a step may destroy
  // components further down the list.
  for (size_t i = 0; i < pendingAwake_.size(); ++i) {
    auto* c = static_cast<Component*>(Object::Resolve(pendingAwake_[i]));
    if (c && !c->awoken_ && !c->destroyPending_ && c->owner_->activeInHierarchy()) Awaken(*c);
  }
  pendingAwake_.clear();
}

void Scene::Register(Component& c) {
  c.sceneIndex_ = static_cast<int>(behaviours_.size());
  c.bornFrame_ = engine_->time().frameCount();
  behaviours_.push_back(&c);
  if (loading_ && !c.owner_->isTemplate()) pendingAwake_.push_back(c.Id());
}

void Scene::Awaken(Component& c) {
  c.awoken_ = true;
  {
    const Callout busy(*this);
    c.Awake();
  }
  if (c.enabled_ && !c.live_ && !c.destroyPending_ && c.owner_->activeInHierarchy()) SetLive(c, true);
}

void Scene::SetLive(Component& c, bool live) {
  c.live_ = live;
  if (live) {
    MarkLiveSlotsStale(c.sceneIndex_ >= 0 ? static_cast<size_t>(c.sceneIndex_) : 0);
    if (!c.started_) startsPending_ = true;
  }
  const Callout busy(*this);
  if (live) c.OnEnable();
  else c.OnDisable();
}

void Scene::OnActiveChanged(GameObject& object) {
  const bool active = object.activeInHierarchy();
  // Index loop: a step may add components to this object. A step that switches the object again has
  // already brought every component to the new state; stop there.
  for (size_t i = 0; i < object.components_.size() && object.activeInHierarchy() == active; ++i) {
    Component& c = *object.components_[i];
    if (c.destroyPending_) continue;
    if (active) {
      if (c.awoken_) {
        if (c.enabled_ && !c.live_) SetLive(c, true);
      } else if (loading_) {
        pendingAwake_.push_back(c.Id());  // wakes at EndLoad, in turn
      } else {
        Awaken(c);
      }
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
    objectCountKnown_ = false;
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
  GameObject* copy = AddObject(original.name(), true);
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
    ++copy->componentsVersion_;
  }
  for (const Transform* child : from.children()) CloneRecursive(child->gameObject(), copy, map, made);
  return copy;
}

void Scene::Destroy(GameObject* object) {
  if (!object || object->destroyPending_) return;
  object->destroyPending_ = true;
  destroyQueue_.push_back(object->Id());
}

void Scene::Destroy(Component* component) {
  if (!component || component->destroyPending_) return;
  component->destroyPending_ = true;
  componentDestroyQueue_.push_back(component->Id());
}

void Scene::DestroyImmediate(GameObject* object) {
  if (!object) return;
  DestroyNow(*object);
  FreeBuried();
}

void Scene::DestroyImmediate(Component* component) {
  if (!component || component->retired_) return;
  GameObject& owner = *component->owner_;
  Retire(*component);
  // When the owner went meanwhile (or is going), its burial takes the component along.
  if (!owner.retired_) {
    auto& list = owner.components_;
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == component; });
    if (it != list.end()) {
      component->ReleaseId();
      buriedComponents_.push_back(std::move(*it));
      list.erase(it);
      ++owner.componentsVersion_;
    }
  }
  FreeBuried();
}

void Scene::Retire(Component& c) {
  if (c.retired_) return;
  c.retired_ = true;
  c.destroyPending_ = true;
  if (c.sceneIndex_ >= 0) {
    FreeSlot(static_cast<size_t>(c.sceneIndex_));
    c.sceneIndex_ = -1;
  }
  if (c.live_) SetLive(c, false);
  if (c.awoken_) {
    const Callout busy(*this);
    c.OnDestroy();
  }
  // After the steps, so that a routine started by them ends too.
  routines_.StopAllOf(c.Id());
}

void Scene::DestroyNow(GameObject& object) {
  if (object.retired_) return;  // already going, further up the stack
  object.retired_ = true;
  object.destroyPending_ = true;
  // Index loop: a destroy step may add components.
  for (size_t i = 0; i < object.components_.size(); ++i) Retire(*object.components_[i]);
  // A step may add children too; take whatever is there.
  while (Transform* child = object.transform().GetChild(0)) {
    GameObject& c = child->gameObject();
    if (c.retired_) c.transform().DetachFromParent();  // its own destroy call, further up the stack, buries it
    else DestroyNow(c);
  }
  object.transform().DetachFromParent();
  Bury(object);
}

void Scene::Bury(GameObject& object) {
  for (auto& c : object.components_) {
    // One added by a destroy step after its object's components were retired gets no steps, but it
    // must not stay in the walk either.
    if (!c->retired_) {
      c->retired_ = true;
      if (c->sceneIndex_ >= 0) {
        FreeSlot(static_cast<size_t>(c->sceneIndex_));
        c->sceneIndex_ = -1;
      }
      routines_.StopAllOf(c->Id());
    }
    c->ReleaseId();
  }
  object.ReleaseId();
  std::unique_ptr<GameObject>& slot = objects_[object.sceneSlot_];
  assert(slot.get() == &object);
  buriedObjects_.push_back(std::move(slot));
  ++objectsDead_;
  firstDeadObject_ = std::min(firstDeadObject_, object.sceneSlot_);
  objectCountKnown_ = false;
}

void Scene::FreeBuried() {
  if (calloutDepth_ > 0 || (buriedComponents_.empty() && buriedObjects_.empty())) return;
  // Destructors may destroy more; what they bury joins these lists and goes in this same pass.
  const Callout busy(*this);
  while (!buriedComponents_.empty() || !buriedObjects_.empty()) {
    if (!buriedComponents_.empty()) {
      std::unique_ptr<Component> c = std::move(buriedComponents_.back());
      buriedComponents_.pop_back();
      c.reset();
    } else {
      std::unique_ptr<GameObject> o = std::move(buriedObjects_.back());
      buriedObjects_.pop_back();
      o.reset();
    }
  }
}

void Scene::FlushDestroyed() {
  // Destroy steps may queue more; keep going until the queues are empty.
  while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
    flushing_.clear();
    flushing_.swap(componentDestroyQueue_);
    for (const ObjectId id : flushing_)
      if (auto* c = static_cast<Component*>(Object::Resolve(id))) DestroyImmediate(c);
    flushing_.clear();
    flushing_.swap(destroyQueue_);
    for (const ObjectId id : flushing_)
      if (auto* o = static_cast<GameObject*>(Object::Resolve(id))) DestroyNow(*o);
  }
  flushing_.clear();
  FreeBuried();
  if (behavioursDirty_) CompactBehaviours();
  if (objectsDead_ > 0) CompactObjects();
}

void Scene::FreeSlot(size_t slot) {
  behaviours_[slot] = nullptr;
  behavioursDirty_ = true;
  firstFreeSlot_ = std::min(firstFreeSlot_, slot);
}

// Both compactions start at the first hole: the slots before it keep their places.
void Scene::CompactBehaviours() {
  const size_t first = std::min(firstFreeSlot_, behaviours_.size());
  size_t out = first;
  for (size_t i = first; i < behaviours_.size(); ++i)
    if (Component* c = behaviours_[i]) {
      c->sceneIndex_ = static_cast<int>(out);
      behaviours_[out++] = c;
    }
  behaviours_.resize(out);
  behavioursDirty_ = false;
  firstFreeSlot_ = kNoSlot;
  MarkLiveSlotsStale(first);  // the slots from there moved
}

void Scene::CompactObjects() {
  const size_t first = std::min(firstDeadObject_, objects_.size());
  size_t out = first;
  for (size_t i = first; i < objects_.size(); ++i)
    if (objects_[i]) {
      objects_[i]->sceneSlot_ = out;
      if (out != i) objects_[out] = std::move(objects_[i]);
      ++out;
    }
  objects_.resize(out);
  objectsDead_ = 0;
  firstDeadObject_ = kNoSlot;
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
  if (objectCountKnown_) return objectCount_;
  size_t n = 0;
  for (const auto& o : objects_)
    if (o && !o->isTemplate()) ++n;
  objectCount_ = n;
  objectCountKnown_ = true;
  return n;
}

void Scene::MarkLiveSlotsStale(size_t from) {
  liveSlotsStale_ = true;
  liveSlotsFrom_ = std::min(liveSlotsFrom_, from);
}

void Scene::RefreshLiveSlots() {
  // The lists hold slots in order. Those before the first slot that went live or moved are kept:
  // every component there that is live now was live then (going live marks its slot), and one that
  // has stopped or gone since is passed over by the walks as a full walk would pass it.
  const size_t from = std::min(liveSlotsFrom_, behaviours_.size());
  for (std::vector<size_t>* slots : {&liveSlots_, &updateSlots_, &lateUpdateSlots_})
    slots->erase(std::lower_bound(slots->begin(), slots->end(), from), slots->end());
  for (size_t i = from; i < behaviours_.size(); ++i) {
    const Component* c = behaviours_[i];
    if (!c || !c->live_) continue;
    liveSlots_.push_back(i);
    if (c->usesUpdate_) updateSlots_.push_back(i);
    if (c->usesLateUpdate_) lateUpdateSlots_.push_back(i);
  }
  liveSlotsStale_ = false;
  liveSlotsFrom_ = kNoSlot;
}

// Visits, in creation order, every slot a full walk of the list would find at its turn, skipping the
// many that are not live (templates, hidden screens) without touching them. When a step brings a
// component live, the lists are redone from its slot and the walk goes on from where it was: a slot
// at or after that point is visited at its turn, as a full walk would visit it.
// `slots` may leave out live components whose step is Component's empty one: running it or not is
// the same.
template <class Step>
void Scene::ForEachLive(const std::vector<size_t>& slots, const Step& step) {
  const size_t count = behaviours_.size();  // components made by the steps wait for the next walk
  size_t next = 0;                          // first slot not visited yet
  size_t k = 0;                             // its place in `slots`
  while (true) {
    if (liveSlotsStale_) {
      RefreshLiveSlots();
      k = static_cast<size_t>(std::lower_bound(slots.begin(), slots.end(), next) - slots.begin());
    }
    if (k >= slots.size()) return;
    const size_t i = slots[k++];
    if (i >= count) return;
    next = i + 1;
    if (Component* c = behaviours_[i]) step(*c);
  }
}

void Scene::RunStarts() {
  // Only a component that went live unstarted can start; most frames none is waiting.
  if (!startsPending_) return;
  startsPending_ = false;
  const long long frame = engine_->time().frameCount();
  ForEachLive(liveSlots_, [this, frame](Component& c) {
    if (c.started_ || !c.live_) return;
    if (c.bornFrame_ >= frame) {
      startsPending_ = true;  // starts next frame
      return;
    }
    c.started_ = true;
    c.Start();
  });
}

void Scene::RunUpdates() {
  ForEachLive(updateSlots_, [](Component& c) {
    if (c.started_ && c.live_) c.Update();
  });
}

void Scene::RunLateUpdates() {
  ForEachLive(lateUpdateSlots_, [](Component& c) {
    if (c.started_ && c.live_) c.LateUpdate();
  });
}

}  // namespace eng
