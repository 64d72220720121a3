/*
 * Turns changes to a component's switches into scene updates, runs its routines under its object
 * id and works out its class name. Scene access goes through owner_, so routines can start only
 * once the component is attached.
 */
#include "engine/scene/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace eng {

// Only the enabled flag is carried over: owner, scene slot and life-cycle flags keep their
// defaults, so the copy is attached and woken on its own.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

Engine& Component::engine() const { return owner_->scene().engine(); }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Short of these conditions only the flag is stored; awoken_ is tested first because owner_ is
  // null before attaching.
  if (!awoken_ || !owner_->activeInHierarchy() || destroyPending_) return;
  if (enabled_ != live_) scene().SetLive(*this, enabled_);
}

void Component::SetUpdateUsed(bool used) {
  if (usesUpdate_ == used) return;
  usesUpdate_ = used;
  if (live_ && sceneIndex_ >= 0) scene().MarkLiveSlotsStale(static_cast<size_t>(sceneIndex_));
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

RoutineId Component::StartRoutine(Routine routine) {
  Scene& s = scene();
  const Scene::Callout busy(s);  // the first step runs now and may destroy this very component
  return s.routines().Start(Id(), std::move(routine));
}
void Component::StopRoutine(RoutineId id) { scene().routines().Stop(id); }
void Component::StopAllRoutines() { scene().routines().StopAllOf(Id()); }

const char* Component::TypeName() const {
  // Demangled once per class and kept: dumps ask for it every time.
  static std::unordered_map<const std::type_info*, std::string> names;
  const std::type_info& info = typeid(*this);
  auto it = names.find(&info);
  if (it == names.end()) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : info.name();
    std::free(demangled);
    // "eng::Door" has its last "::" at 3, so the name kept starts at 5: "Door".
    const auto colon = name.rfind("::");
    if (colon != std::string::npos) name = name.substr(colon + 2);
    it = names.emplace(&info, std::move(name)).first;
  }
  // The pointer stays good: map entries do not move on rehash and none is erased.
  return it->second.c_str();
}

}  // namespace eng
